/*
 * Shows a string grid as a table and translates between three row numberings: the view's, the
 * model's and the grid's. The constructor styles the view by the model's style and connects model
 * resets to the width handling. Once a filter is enabled, a proxy sits between view and model, so
 * view rows must go through GridRowOf and grid rows through ViewIndex. Mouse releases, Return or
 * Enter, and a jump to the row that is already current end in the MouseUp signal with grid
 * coordinates, so its handlers need not know of the proxy.
 */
#include "ui/GridView.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace gw {

namespace {
constexpr int kCellPadding = 12;  // text margins and grid line of a sheet's cell
// A floor for FitColumns, so that a column of empty texts keeps some width to show and click.
constexpr int kMinColumnWidth = 28;
// Filters on a few columns and sorts numbers as numbers (IDs, sizes), everything else as text.
class TGridFilterProxy : public QSortFilterProxyModel {
  public:
    TGridFilterProxy(std::vector<int> columns, QObject* parent)
        : QSortFilterProxyModel(parent), columns_(std::move(columns)) {
        setFilterCaseSensitivity(Qt::CaseInsensitive);
        setSortCaseSensitivity(Qt::CaseInsensitive);
    }

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override {
        const QString text = filterRegularExpression().pattern();
        // Without a filter text every row stays; with one, a single matching column is enough, and
        // an empty column list matches nothing.
        if (text.isEmpty())
            return true;
        for (int c : columns_) {
            const QModelIndex index = sourceModel()->index(sourceRow, c, sourceParent);
            if (index.data().toString().contains(text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }
    // Compares the displayed strings. As numbers, 9 comes before 10, where a text comparison would
    // put "10" first. An empty cell or an integer too large for qlonglong fails to parse and
    // counts as text, so in ascending order it follows the numbers.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const QString a = left.data().toString();
        const QString b = right.data().toString();
        bool aNumber = false;
        bool bNumber = false;
        const qlonglong x = a.toLongLong(&aNumber);
        const qlonglong y = b.toLongLong(&bNumber);
        if (aNumber && bNumber)
            return x < y;
        if (aNumber != bNumber)  // numbers before texts
            return aNumber;
        return QString::localeAwareCompare(a, b) < 0;
    }

  private:
    std::vector<int> columns_;
};

}  // namespace

TGridView::TGridView(const QString& name, TStringGridModel* model, QWidget* parent)
    : QTableView(parent), model_(model) {
    setObjectName(name);
    // The model comes first: the headers have no sections to size until it is set, and setting up
    // a sheet already runs FitColumns.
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
    // The last column fills the remaining width, so a width stored for it in columnWidths_ does
    // not hold while it stretches.
    horizontalHeader()->setStretchLastSection(true);
    connect(model_, &QAbstractItemModel::modelReset, this, &TGridView::ApplyColumnWidths);
}

void TGridView::SetUpSheet() {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lets rows be lower than the style's own minimum section size, so the height taken from the
    // font applies.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 5);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    // Tab leaves the sheet for the next control instead of walking through its cells.
    setTabKeyNavigation(false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(model_, &QAbstractItemModel::modelReset, this, &TGridView::FitColumns);
    connect(model_, &QAbstractItemModel::dataChanged, this, &TGridView::FitColumns);
    // The connections cover later changes only; texts the model already holds are measured here.
    FitColumns();
}

QPoint TGridView::CellAt(QPoint viewportPos) const {
    const QModelIndex index = indexAt(viewportPos);
    if (!index.isValid())
        return {-1, -1};
    return {index.column(), GridRowOf(index)};
}

// A row hidden by the filter has an invalid index and so gives an empty rectangle.
QRect TGridView::CellRect(int col, int gridRow) const {
    return visualRect(ViewIndex(gridRow, col));
}

int TGridView::GridRowOf(const QModelIndex& viewIndex) const {
    if (!viewIndex.isValid())
        return -1;
    // Sorting and filtering renumber the view's rows: view row 0 may be source row 4, and the
    // model understands only the latter.
    const QModelIndex source = proxy_ ? proxy_->mapToSource(viewIndex) : viewIndex;
    return source.isValid() ? model_->GridRow(source.row()) : -1;
}

QModelIndex TGridView::ViewIndex(int gridRow, int col) const {
    const QModelIndex source = model_->index(model_->ModelRow(gridRow), col);
    return proxy_ ? proxy_->mapFromSource(source) : source;
}

QWidget* TGridView::EnableFilter(std::vector<int> filterColumns) {
    if (proxy_ || model_->Style() != TGridStyle::List)
        return this;
    proxy_ = new TGridFilterProxy(std::move(filterColumns), this);
    proxy_->setSourceModel(model_);
    // setModel gives the view a new selection model, so connections to the old one no longer
    // report anything. model_ keeps pointing to the full grid.
    setModel(proxy_);
    // No sort until a header is clicked: the grid's own order.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the current indicator, so the indicator must already be at
    // -1.
    setSortingEnabled(true);
    horizontalHeader()->setSortIndicatorClearable(true);

    // The box has no parent unless the layout below takes it in; otherwise the caller has to place
    // it. The view becomes the box's child when it joins the box's layout.
    auto* box = new QWidget;
    box->setObjectName(objectName() + "Box");
    if (QWidget* parent = parentWidget(); parent && parent->layout())
        delete parent->layout()->replaceWidget(this, box);  // null when not in that layout
    filterEdit_ = new QLineEdit(box);
    filterEdit_->setObjectName(objectName() + "Filter");
    filterEdit_->setPlaceholderText("Filter (ID, Titel, Grafikdaten) – Strg+G: gehe zu ID");
    filterEdit_->setClearButtonEnabled(true);
    connect(filterEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Rows that leave the view move the current index; that is no choice of the user.
        filtering_ = true;
        proxy_->setFilterFixedString(text);
        filtering_ = false;
        // The highlighted row stays in sight while the rows narrow.
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    });
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(filterEdit_);
    layout->addWidget(this, 1);
    auto* goTo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_G), box);
    // Ctrl+G works while the focus is in the filter or the list, and stays free for other parts of
    // the window.
    goTo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(goTo, &QShortcut::activated, this, &TGridView::GoToIdPrompt);
    return box;
}

void TGridView::GoToIdPrompt() {
    bool ok = false;
    const QString id =
        QInputDialog::getText(this, "Gehe zu ID", "ID:", QLineEdit::Normal, QString(), &ok)
            .trimmed();
    if (ok && !id.isEmpty() && !GoToId(id))
        QMessageBox::information(this, "Gehe zu ID", "Keine Zeile mit der ID " + id + ".");
}

// Searches the full grid, not the filtered rows, and compares the ID as exact text: "07" does not
// find "7". With duplicate IDs the first grid row wins.
bool TGridView::GoToId(const QString& id) {
    const int rows = model_->rowCount();
    for (int r = 0; r < rows; ++r) {
        const int gridRow = model_->GridRow(r);
        if (model_->CellText(0, gridRow) != id)
            continue;
        QModelIndex index = ViewIndex(gridRow);
        if (!index.isValid() && filterEdit_) {
            // Clearing emits textChanged, whose handler resets the proxy's filter before clear()
            // returns, so the index can be looked up again right away.
            filterEdit_->clear();
            index = ViewIndex(gridRow);
        }
        if (!index.isValid())
            return false;
        setFocus();
        scrollTo(index);
        // A new current row shows its item through the keyboard's path; the row that is
        // already current is shown again as a click would.
        if (currentIndex().isValid() && GridRowOf(currentIndex()) == gridRow) {
            // selectRow takes a view row, the signal a grid row; under a sort the two differ.
            selectRow(index.row());
            emit MouseUp(0, gridRow, Qt::LeftButton);
        } else {
            selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        return true;
    }
    return false;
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

// Measures every cell, then fixes the view's size. A longest text of 40 pixels needs 40 + 12 = 52;
// one of 10 needs 22 and is raised to 28. The first fit may also narrow the header's default
// widths.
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
        // Adds the actual width, not need, because a column that was wider before keeps its width.
        width += columnWidth(c);
    }
    fitted_ = true;
    int height = 2 * frameWidth();
    for (int r = 0; r < rows; ++r)
        height += rowHeight(r);
    setFixedSize(width + 1, height + 1);
}

// The base class finishes its own handling before the handlers run. Any button is reported, so
// handlers must check which one it was.
void TGridView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const QPoint cell = CellAt(event->position().toPoint());
    emit MouseUp(cell.x(), cell.y(), event->button());
}

// With a current cell the key stops here and the base class never sees it; without one it is
// handled as usual.
void TGridView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        const QModelIndex cur = currentIndex();
        emit MouseUp(cur.column(), GridRowOf(cur), Qt::LeftButton);
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace gw
