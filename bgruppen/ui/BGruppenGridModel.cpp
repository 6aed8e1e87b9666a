/*
 * Presents a string grid of the core to Qt views as a read-only table. The grid is held by
 * reference, so it must outlive the model, and texts are fetched from it on request. The row and
 * column counts are copies of the size last announced to the views, and Refresh brings them up to
 * date.
 */
#include "bgruppen/ui/BGruppenGridModel.h"

#include <QApplication>
#include <QPalette>

namespace gw {

TBGruppenGridModel::TBGruppenGridModel(const TStringGrid& grid, int fixedCols, int fixedRows,
                                       QObject* parent)
    : QAbstractTableModel(parent),
      grid_(grid),
      fixedCols_(fixedCols),
      fixedRows_(fixedRows),
      rows_(grid.RowCount()),
      cols_(grid.ColCount()) {}

void TBGruppenGridModel::Refresh() {
    // A new size needs a full reset, as dataChanged can only name cells the views already know.
    if (grid_.RowCount() != rows_ || grid_.ColCount() != cols_) {
        beginResetModel();
        rows_ = grid_.RowCount();
        cols_ = grid_.ColCount();
        endResetModel();
        return;
    }
    if (rows_ > 0 && cols_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {Qt::DisplayRole});
}

int TBGruppenGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TBGruppenGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QString TBGruppenGridModel::CellText(int col, int row) const {
    // Checked against the grid itself, not rows_ and cols_, so a grid that shrank since the last
    // Refresh gives empty text.
    if (col < 0 || col >= grid_.ColCount() || row < 0 || row >= grid_.RowCount())
        return {};
    const std::string& s = grid_.Cell(col, row);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QVariant TBGruppenGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return CellText(index.column(), index.row());
        case Qt::BackgroundRole:
            if (IsFixed(index.column(), index.row()))
                return QApplication::palette().brush(QPalette::Button).color().darker(106);
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

Qt::ItemFlags TBGruppenGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace gw
