/*
 * Shows a grid at its full size and turns a left click or Return into MouseUp. The constructor
 * creates the model, fixes the header behaviour and then calls FitColumns, which measures through
 * the model and so must come after it. Refresh keeps the same order: first the model takes over
 * the cells, then the sizes are fitted to them.
 */
#include "bgruppen/ui/BGruppenGridWidget.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "bgruppen/BGruppenGrids.h"
#include "ui/Controls.h"

namespace gw {

namespace {
constexpr int kCellPadding = 12;  // text margins and grid line of a cell
constexpr int kMinColumnWidth = 28;
}  // namespace

TBGruppenGridWidget::TBGruppenGridWidget(const TBGruppenGridLayout& layout, const TStringGrid& grid,
                                         QWidget* parent)
    : QTableView(parent) {
    setObjectName(QString::fromStdString(layout.name));
    SetTag(this, layout.tag);
    // Row 0 holds the captions in every grid; it is shown as part of the fixed cells.
    model_ = new TBGruppenGridModel(grid, layout.fixedCols, std::max(layout.fixedRows, 1), this);
    setModel(model_);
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
    FitColumns();
}

// Tested by its callers through the column: -1 means the position lies beside the cells.
QPoint TBGruppenGridWidget::CellAt(QPoint viewportPos) const {
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return {-1, -1};
    return {index.column(), index.row()};
}

QRect TBGruppenGridWidget::CellRect(int col, int row) const {
    return visualRect(model_->index(row, col));
}

void TBGruppenGridWidget::Refresh() {
    model_->Refresh();
    FitColumns();
}

void TBGruppenGridWidget::FitColumns() {
    const QFontMetrics fm = fontMetrics();
    const int cols = model_->columnCount();
    const int rows = model_->rowCount();
    int width = 2 * frameWidth();
    // With the 12 pixels of padding, a longest text of 40 pixels asks for 52. One of 10 pixels
    // would ask for 22 and gets the minimum of 28.
    for (int c = 0; c < cols; ++c) {
        int need = kMinColumnWidth;
        for (int r = 0; r < rows; ++r)
            need = std::max(need, fm.horizontalAdvance(model_->CellText(c, r)) + kCellPadding);
        // Columns only grow, so a grid does not jump while values are edited.
        if (!fitted_ || need > columnWidth(c))
            setColumnWidth(c, need);
        width += columnWidth(c);
    }
    fitted_ = true;
    int height = 2 * frameWidth();
    for (int r = 0; r < rows; ++r)
        height += rowHeight(r);
    // With both scroll bars off, a smaller widget would cut cells off, so its size follows the
    // sums above.
    setFixedSize(width + 1, height + 1);
}

void TBGruppenGridWidget::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    // The base class has handled the release by now; other buttons end here without a signal.
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint cell = CellAt(event->position().toPoint());
    if (cell.x() >= 0)
        emit MouseUp(cell.x(), cell.y());
}

void TBGruppenGridWidget::keyPressEvent(QKeyEvent* event) {
    // Without a current cell there is nothing to report, and the key goes to the base class like
    // any other.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        const QModelIndex cur = currentIndex();
        emit MouseUp(cur.column(), cur.row());
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace gw
