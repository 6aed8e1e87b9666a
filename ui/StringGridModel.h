#pragma once
// Shows a TStringGrid of the core in a Qt view, in one of two styles:
//  - a list (the item and colour grids): row 0 of the grid is its title row and becomes the
//    header; the data rows follow, model row r showing grid row r + 1;
//  - a sheet (the population-group grids): every cell is shown, model and grid coordinates
//    are the same, and the fixed part (the first fixedCols columns and fixedRows rows) is
//    painted like a grid's fixed cells, in the button face colour.
// Only the visible cells are converted, so grids with thousands of rows stay smooth.
#include <QAbstractTableModel>

#include "core/StringGrid.h"

namespace gw {

enum class TGridStyle { List, Sheet };

class TStringGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // A list.
    explicit TStringGridModel(const TStringGrid& grid, QObject* parent = nullptr);
    // A sheet; columns below fixedCols and rows below fixedRows are fixed.
    TStringGridModel(const TStringGrid& grid, int fixedCols, int fixedRows,
                     QObject* parent = nullptr);

    const TStringGrid& Grid() const { return grid_; }
    TGridStyle Style() const { return headerRows_ > 0 ? TGridStyle::List : TGridStyle::Sheet; }
    // Whether a cell (grid coordinates) belongs to the fixed part of a sheet.
    bool IsFixed(int col, int gridRow) const { return col < fixedCols_ || gridRow < fixedRows_; }

    // Call after the core has changed the grid: takes over a new size and repaints the cells.
    // Until then a view asking for cells that the grid no longer has gets empty texts.
    void Refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The text of a cell in grid coordinates; empty outside the grid.
    QString CellText(int col, int gridRow) const;

    // The grid row that a model row shows, and back.
    int GridRow(int modelRow) const { return modelRow + headerRows_; }
    int ModelRow(int gridRow) const { return gridRow - headerRows_; }

  private:
    int ShownRows() const;

    const TStringGrid& grid_;
    int headerRows_;  // 1: the title row is the header (a list); 0: a sheet
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    int rows_ = 0;  // model rows, as last announced to the views
    int cols_ = 0;
};

}  // namespace gw
