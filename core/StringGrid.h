#pragma once
// A grid of cell texts (UTF-8) as the item, shadow, effect and colour grids hold them.
// The core fills it; the GUI shows it through a model.
#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/HugeBlocks.h"

namespace gw {

class TStringGrid {
  public:
    int tag = 0;

    int RowCount() const { return rowCount_; }
    int ColCount() const { return colCount_; }

    void SetSize(int cols, int rows) {
        if (cols < 0 || rows < 0)
            throw RangeError("Grid size out of range");
        const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(cols);
        if (cols != colCount_ && !cells_.empty()) {
            // The cells move to their places in rows of the new width.
            Cells moved(n);
            const auto keepRows = static_cast<size_t>(std::min(rows, rowCount_));
            const auto keepCols = static_cast<size_t>(std::min(cols, colCount_));
            const auto from = static_cast<size_t>(colCount_), to = static_cast<size_t>(cols);
            for (size_t r = 0; r < keepRows; ++r)
                for (size_t c = 0; c < keepCols; ++c)
                    moved[r * to + c] = std::move(cells_[r * from + c]);
            cells_.swap(moved);
        } else {
            // Only new cells are made, so growing a grid row by row stays linear.
            cells_.resize(n);
        }
        colCount_ = cols;
        rowCount_ = rows;
    }
    void SetRowCount(int rows) { SetSize(colCount_, rows); }

    // Cells[col, row], as the grids address them.
    const std::string& Cell(int col, int row) const {
        return cells_[Check(col, row) + static_cast<size_t>(col)];
    }
    std::string& Cell(int col, int row) {
        return cells_[Check(col, row) + static_cast<size_t>(col)];
    }
    std::span<const std::string> Row(int row) const {
        return {cells_.data() + Check(0, row), static_cast<size_t>(colCount_)};
    }

  private:
    // Where row starts in cells_.
    size_t Check(int col, int row) const {
        if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
            throw RangeError("Grid index out of range (column " + std::to_string(col) + ", row " +
                             std::to_string(row) + ")");
        return static_cast<size_t>(row) * static_cast<size_t>(colCount_);
    }
    // All cells, row after row in one block: the item grid of a large container holds tens of
    // thousands of rows, which are made at once when the open has counted the items.
    using Cells = std::vector<std::string, TLargeBlockAllocator<std::string>>;
    Cells cells_;
    int rowCount_ = 0;
    int colCount_ = 0;
};

}  // namespace gw
