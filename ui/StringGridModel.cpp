/*
 * Reads cell text from the grid on each request, through a reference, so the grid must outlive the
 * model. The row and column counts, however, are copies taken at construction and renewed only by
 * Refresh, so views keep a consistent shape while the grid changes underneath. data and headerData
 * turn model rows into grid rows and fetch the text through CellText, which checks against the
 * grid's current size rather than the copies.
 */
#include "ui/StringGridModel.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>

namespace gw {

TStringGridModel::TStringGridModel(const TStringGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid), headerRows_(1) {
    rows_ = ShownRows();
    cols_ = grid_.ColCount();
}

TStringGridModel::TStringGridModel(const TStringGrid& grid, int fixedCols, int fixedRows,
                                   QObject* parent)
    : QAbstractTableModel(parent),
      grid_(grid),
      headerRows_(0),
      fixedCols_(fixedCols),
      fixedRows_(fixedRows) {
    rows_ = ShownRows();
    cols_ = grid_.ColCount();
}

int TStringGridModel::ShownRows() const {
    // A list over a grid with 0 rows would give 0 - 1 = -1; the clamp reports an empty model
    // instead.
    return std::max(grid_.RowCount() - headerRows_, 0);
}

void TStringGridModel::Refresh() {
    const int rows = ShownRows();
    const int cols = grid_.ColCount();
    if (rows != rows_ || cols != cols_) {
        // The counts must change between the begin and end calls, because views drop their indexes
        // and selection on a reset and then ask for the new size.
        beginResetModel();
        rows_ = rows;
        cols_ = cols;
        endResetModel();
        return;
    }
    if (headerRows_ > 0 && cols_ > 0)
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    // With no rows or columns the last index would be at -1 and invalid, so nothing is emitted.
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
    if (!index.isValid())
        return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return CellText(index.column(), GridRow(index.row()));
        case Qt::BackgroundRole:
            if (IsFixed(index.column(), GridRow(index.row())))
                return QApplication::palette().brush(QPalette::Button).color().darker(106);
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (headerRows_ == 0)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return CellText(section, 0);
    // Rows are numbered by grid row, so the first data row, section 0, is labelled 1.
    return GridRow(section);
}

}  // namespace gw
