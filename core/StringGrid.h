#pragma once
// A grid of cell texts (UTF-8) as the item, shadow, effect and colour grids hold them.
// The core fills it; the GUI shows it through a model.
#include <algorithm>
#include <string>
#include <vector>

#include "core/Errors.h"

namespace gw {

class TStringGrid {
  public:
    int tag = 0;

    int RowCount() const { return rowCount_; }
    int ColCount() const { return colCount_; }

    void SetSize(int cols, int rows) {
        if (cols < 0 || rows < 0)
            throw RangeError("Grid size out of range");
        // Only rows that are new, or all rows when the column count changes, are touched, so
        // growing a grid row by row stays linear.
        const size_t keep = cols == colCount_ ? std::min(cells_.size(), size_t(rows)) : 0;
        cells_.resize(static_cast<size_t>(rows));
        for (size_t r = keep; r < cells_.size(); ++r)
            cells_[r].resize(static_cast<size_t>(cols));
        colCount_ = cols;
        rowCount_ = rows;
    }
    void SetRowCount(int rows) { SetSize(colCount_, rows); }

    // Cells[col, row], as the grids address them.
    const std::string& Cell(int col, int row) const { return cells_[Check(col, row)][col]; }
    std::string& Cell(int col, int row) { return cells_[Check(col, row)][col]; }
    const std::vector<std::string>& Row(int row) const { return cells_[Check(0, row)]; }

  private:
    size_t Check(int col, int row) const {
        if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
            throw RangeError("Grid index out of range (column " + std::to_string(col) + ", row " +
                             std::to_string(row) + ")");
        return static_cast<size_t>(row);
    }
    std::vector<std::vector<std::string>> cells_;
    int rowCount_ = 0;
    int colCount_ = 0;
};

}  // namespace gw
