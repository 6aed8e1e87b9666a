#include "ui/StringGridModel.h"

#include <algorithm>

namespace gw {

TStringGridModel::TStringGridModel(const TStringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    rows_ = std::max(grid_.RowCount() - 1, 0);
    cols_ = grid_.ColCount();
}

void TStringGridModel::Refresh() {
    const int rows = std::max(grid_.RowCount() - 1, 0);
    const int cols = grid_.ColCount();
    if (rows != rows_ || cols != cols_) {
        beginResetModel();
        rows_ = rows;
        cols_ = cols;
        endResetModel();
        return;
    }
    if (cols_ > 0)
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    if (rows_ > 0 && cols_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
}

int TStringGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int TStringGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QString TStringGridModel::CellText(int col, int gridRow) const {
    if (col < 0 || col >= grid_.ColCount() || gridRow < 0 || gridRow >= grid_.RowCount())
        return {};
    const std::string& s = grid_.Cell(col, gridRow);
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QVariant TStringGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return CellText(index.column(), GridRow(index.row()));
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return CellText(section, 0);
    return GridRow(section);
}

}  // namespace gw
