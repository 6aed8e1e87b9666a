#pragma once
// Shows one grid of the BGruppen.dat page, all of its rows and columns, as the core holds it.
// The fixed part (captions and original values) is painted like the grid's fixed cells: in
// the button face colour, set off from the current values.
#include <QAbstractTableModel>

#include "core/StringGrid.h"

namespace gw {

class TBGruppenGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // Columns below fixedCols and rows below fixedRows are fixed.
    TBGruppenGridModel(const TStringGrid& grid, int fixedCols, int fixedRows,
                       QObject* parent = nullptr);

    const TStringGrid& Grid() const { return grid_; }
    bool IsFixed(int col, int row) const { return col < fixedCols_ || row < fixedRows_; }

    // Call after the core has written cells: repaints them (and takes over a new size).
    void Refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The text of a cell (model and grid coordinates are the same); empty outside the grid.
    QString CellText(int col, int row) const;

  private:
    const TStringGrid& grid_;
    int fixedCols_;
    int fixedRows_;
    int rows_;
    int cols_;
};

}  // namespace gw
