#include "ui/GridView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace gw {

TGridView::TGridView(const QString& name, TStringGridModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setObjectName(name);
    setModel(model);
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
    connect(model, &QAbstractItemModel::modelReset, this, &TGridView::ApplyColumnWidths);
}

QPoint TGridView::CellAt(QPoint viewportPos) const {
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return {-1, -1};
    return {index.column(), TStringGridModel::GridRow(index.row())};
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

void TGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QPoint cell = CellAt(event->position().toPoint());
    emit MouseUp(cell.x(), cell.y(), event->button());
}

void TGridView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        const QModelIndex cur = currentIndex();
        emit MouseUp(cur.column(), TStringGridModel::GridRow(cur.row()), Qt::LeftButton);
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace gw
