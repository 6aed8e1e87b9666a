#pragma once
// Shows a TStringGrid of the core in a Qt view. Row 0 of the grid is its title row and becomes
// the header; the data rows follow. Only the visible cells are converted, so grids with
// thousands of rows stay smooth.
#include <QAbstractTableModel>

#include "core/StringGrid.h"

namespace gw {

class TStringGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit TStringGridModel(const TStringGrid& grid, QObject* parent = nullptr);

    const TStringGrid& Grid() const { return grid_; }

    // Call after the core has changed the grid: takes over a new size and repaints the cells.
    // Until then a view asking for cells that the grid no longer has gets empty texts.
    void Refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The grid row that a model row shows, and back.
    static int GridRow(int modelRow) { return modelRow + 1; }
    static int ModelRow(int gridRow) { return gridRow - 1; }

  private:
    QString CellText(int col, int gridRow) const;

    const TStringGrid& grid_;
    int rows_ = 0;  // data rows, as last announced to the views
    int cols_ = 0;
};

}  // namespace gw
