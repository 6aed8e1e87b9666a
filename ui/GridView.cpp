#include "ui/GridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace gw {

namespace {
constexpr int kCellPadding = 12;  // text margins and grid line of a sheet's cell
constexpr int kMinColumnWidth = 28;
}  // namespace

TGridView::TGridView(const QString& name, TStringGridModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setObjectName(name);
    setModel(model);
    if (model->Style() == TGridStyle::List)
        SetUpList();
    else
        SetUpSheet();
}

void TGridView::SetUpList() {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    connect(model_, &QAbstractItemModel::modelReset, this, &TGridView::ApplyColumnWidths);
}

void TGridView::SetUpSheet() {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setTabKeyNavigation(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(model_, &QAbstractItemModel::modelReset, this, &TGridView::FitColumns);
    connect(model_, &QAbstractItemModel::dataChanged, this, &TGridView::FitColumns);
    FitColumns();
}

QPoint TGridView::CellAt(QPoint viewportPos) const {
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return {-1, -1};
    return {index.column(), model_->GridRow(index.row())};
}

QRect TGridView::CellRect(int col, int gridRow) const {
    return visualRect(model_->index(model_->ModelRow(gridRow), col));
}

void TGridView::SetColumnWidths(std::initializer_list<int> widths) {
    columnWidths_.assign(widths);
    ApplyColumnWidths();
}

void TGridView::ApplyColumnWidths() {
    int col = 0;
    for (int w : columnWidths_)
        setColumnWidth(col++, w);
}

void TGridView::FitColumns() {
    const QFontMetrics fm = fontMetrics();
    const int cols = model_->columnCount();
    const int rows = model_->rowCount();
    int width = 2 * frameWidth();
    for (int c = 0; c < cols; ++c) {
        int need = kMinColumnWidth;
        for (int r = 0; r < rows; ++r)
            need = std::max(
                need, fm.horizontalAdvance(model_->CellText(c, model_->GridRow(r))) + kCellPadding);
        // Columns only grow, so a grid does not jump while values are edited.
        if (!fitted_ || need > columnWidth(c))
            setColumnWidth(c, need);
        width += columnWidth(c);
    }
    fitted_ = true;
    int height = 2 * frameWidth();
    for (int r = 0; r < rows; ++r)
        height += rowHeight(r);
    setFixedSize(width + 1, height + 1);
}

void TGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QPoint cell = CellAt(event->position().toPoint());
    emit MouseUp(cell.x(), cell.y(), event->button());
}

void TGridView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        const QModelIndex cur = currentIndex();
        emit MouseUp(cur.column(), model_->GridRow(cur.row()), Qt::LeftButton);
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace gw
