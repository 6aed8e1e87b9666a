/*
 * Builds the scrolled page of an item's details and keeps it in step with the selection. A click
 * or keyboard move in a connected grid goes to EffectsGridMouseUp, where the core fills `view` and
 * the render state; ShowView then hands these to the binder, the mask panel and the preview panel.
 * ClearView and RedrawPictures refresh the same state by other routes, and showsEmptyView_ spares
 * repeated clearings the redrawing. Geometry runs apart from this: changes of captions, cells or
 * the viewport request one deferred UpdateCanvasSize.
 */
#include "itemview/ui/ViewPage.h"

#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "graphics/GraphicsState.h"
#include "graphics/MaskPictures.h"
#include "itemview/ui/AnimationPanel.h"
#include "itemview/ui/DetailPages.h"
#include "itemview/ui/MaskPanel.h"
#include "itemview/ui/PreviewPanel.h"
#include "itemview/ui/ViewParts.h"
#include "session/Workspace.h"
#include "ui/ActionBoundary.h"
#include "ui/GridView.h"
#include "ui/StringGridModel.h"

namespace gw {

namespace {

constexpr int kDetailsWidth = 512;  // the details column, left of the previews
constexpr int kMasksLeft = 884;     // masks and point lists, right of the widest preview layout
constexpr int kCanvasMargin = 9;    // right of and below the columns

}  // namespace

// The order of construction matters: BuildDetailsColumn takes ZoomSheet from Previews, and
// UpdateCanvasSize reads the sizes of both columns and of the previews, so all three must exist by
// then.
ViewPage::ViewPage(Workspace& workspace) : QWidget(nullptr), ws(workspace) {
    setObjectName("ViewSheet");

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("ViewScrollArea");
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    canvas_ = new QWidget;
    canvas_->setObjectName("ViewCanvas");
    scroll_->setWidget(canvas_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    // The previews lie under both columns: created first, so that the columns stack above.
    Previews = new PreviewPanel(ws, canvas_);
    Previews->move(0, 0);
    leftColumn_ = BuildDetailsColumn();
    leftColumn_->setFixedWidth(kDetailsWidth);
    leftColumn_->move(0, 0);
    Masks = new MaskPanel(fields, canvas_);
    Masks->move(kMasksLeft, 0);

    // The columns have no layout of the canvas around them: a caption that changes their
    // size hint reaches the canvas as a layout request.
    canvas_->installEventFilter(this);
    // The masks column takes the room up to the window's edge, between its least and its
    // preferred width.
    scroll_->viewport()->installEventFilter(this);
    UpdateCanvasSize();

    connect(Previews, &PreviewPanel::CellsChanged, this, &ViewPage::ScheduleCanvasUpdate);
    connect(Previews, &PreviewPanel::ColourTableChanged, this, &ViewPage::ColourTableChanged);
    connect(Previews, &PreviewPanel::ShowRequested, this, &ViewPage::ShowRequested);
    // Connected only after the pages are in place, because adding the first tab already emits
    // currentChanged.
    connect(PageControl3, &QTabWidget::currentChanged, this,
            [this] { RunAction(this, [this] { PageControl3Change(); }); });
    // The search finds only combo boxes that exist now, so both columns must be built before it.
    // The activated signal comes from a choice by the user, not from an index set in code, so
    // filling the view does not touch the flag.
    for (const QComboBox* box : canvas_->findChildren<QComboBox*>())
        connect(box, &QComboBox::activated, this, [this] { showsEmptyView_ = false; });
}

// Left column: ENTRY line, chunk pages, graphics pages.
QWidget* ViewPage::BuildDetailsColumn() {
    auto* column = new QWidget(canvas_);
    column->setObjectName("ViewDetailsColumn");
    auto* left = new QVBoxLayout(column);
    left->setContentsMargins(4, 4, 4, 4);
    left->addWidget(BuildEntryLine(fields));

    PageControl2 = NewTabs("PageControl2");
    PageControl2->addTab(BuildHeadPage(fields), "HEAD");
    PageControl2->addTab(BuildProd3Page(fields), "PROD3");
    PageControl2->addTab(BuildVersionPage(fields), "Version/Prodtype");
    PageControl2->addTab(BuildColorsPage(fields), "Colors/Other");
    PageControl2->addTab(Previews->ZoomSheet, "ZoomSheet");
    left->addWidget(PageControl2);

    PageControl3 = NewTabs("PageControl3");
    const char* groupPages[3][2] = {
        {"Normal", "NTextures"}, {"SHADOW", "STextures"}, {"Effects", "ETextures"}};
    for (int g = 0; g < 3; ++g) {
        QWidget* page = BuildGroupPage(fields, g);
        // Kept because each selection switches PageControl3 back to this page.
        if (g == 0)
            NormalTab = page;
        PageControl3->addTab(page, groupPages[g][0]);
        PageControl3->addTab(BuildTexturesPage(fields, g), groupPages[g][1]);
    }
    ShowEffectsTab = new AnimationPanel(ws.graphics.render);
    PageControl3->addTab(ShowEffectsTab, "Show Effect");
    left->addWidget(PageControl3);
    return column;
}

// The qualified call reaches the free function of the same name; unqualified, the name would find
// this method.
void ViewPage::FillTypeLists(const TTextLists& texts) {
    ::gw::FillTypeLists(fields, texts);
}

void ViewPage::CreatePreviewCells() {
    Previews->CreatePreviewCells();
    // The page starts as another container's open leaves it: empty.
    ClearView();
    UpdateCanvasSize();
}

// --- Item selection ---------------------------------------------------------------------

void ViewPage::ConnectItemGrids(std::initializer_list<TGridView*> grids) {
    // The order counts: grids_.front() is taken as the item grid from here on. A second call with
    // the same grids would connect them again and handle each click twice.
    grids_.assign(grids.begin(), grids.end());
    for (TGridView* grid : grids) {
        connect(grid, &TGridView::MouseUp, this, [this, grid](int, int row, Qt::MouseButton) {
            RunAction(this, [this, grid, row] { EffectsGridMouseUp(*grid, row); });
        });
        // The keyboard moves the highlight (arrow keys, Page Up/Down, typing an ID): the view
        // follows. A mouse click is handled at its mouse-up.
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, grid](const QModelIndex& current) {
                    // Left out are a highlight moved by HighlightInItemGrid, a missing current
                    // row, a change while the grid is filtering, and a change with a mouse button
                    // down, which would otherwise be handled here and again at mouse-up.
                    if (syncing_ || !current.isValid() || grid->Filtering() ||
                        QGuiApplication::mouseButtons() != Qt::NoButton)
                        return;
                    const int row = grid->GridRowOf(current);
                    RunAction(this, [this, grid, row] { EffectsGridMouseUp(*grid, row); });
                });
    }
}

void ViewPage::EffectsGridMouseUp(const TGridView& grid, int row) {
    if (ws.container.containerBusy)
        return;
    showsEmptyView_ = false;
    const int mode = Tag(&grid);
    // This comes before the core call, so if the page changes here, PageControl3Change still sees
    // the previous currentItem.
    PageControl3->setCurrentWidget(NormalTab);
    view.maskColours = Masks->MaskColours();
    view.decimalSeparator = ToUtf8(locale().decimalPoint());
    // If the counter is unchanged after the core call, the exit task leaves the shown view as it
    // was.
    const int64_t before = view.selections;
    // Declared before the exit task, which holds a reference to it and reads it last. If the core
    // call throws, the value is still NoRow, so the previews get no item and ShowRequested is not
    // emitted.
    TGridSelection result = TGridSelection::NoRow;
    // Shown also when the selection stops at bad data: what was filled before stays.
    OnExit show([&] {
        if (!ws.graphics.render.animation.enabled)
            ShowEffectsTab->StopAnimation();
        if (view.selections == before)
            return;
        const TItemRecord* item = ws.container.currentItem;
        shownId_ = item ? std::optional(item->entry.id) : std::nullopt;
        Previews->SetShownItem(result == TGridSelection::Rendered ? shownId_ : std::nullopt, mode);
        ShowView();
        if (item && item->colors.position > 0)
            emit ColourTableChanged();
        if (result == TGridSelection::Rendered)
            emit ShowRequested();
        if (item && &grid != grids_.front())
            HighlightInItemGrid(item->entry.id);
    });
    // The gw:: prefix is needed to call the core's function instead of this method. The exit task
    // runs after the assignment, so it sees the final result.
    result = gw::EffectsGridMouseUp(ws, view, mode, row);
}

// Finds the row by comparing the ID as decimal text with column 0, from row 1 on. An ID that is
// not in the grid leaves the highlight where it is.
void ViewPage::HighlightInItemGrid(int32_t id) {
    TGridView* items = grids_.front();
    const TStringGrid& grid = ItemGridOf(ws, Tag(items));
    const std::string text = std::to_string(id);
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.Cell(0, r) != text)
            continue;
        const QModelIndex index = items->ViewIndex(r);
        if (!index.isValid())  // hidden by the item grid's filter
            return;
        // setCurrentIndex emits currentRowChanged before it returns. Without the flag, that would
        // start a second selection, this time with the item grid's render mode.
        syncing_ = true;
        OnExit done([this] { syncing_ = false; });
        items->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        items->scrollTo(index);
        return;
    }
}

// DetailsShown is emitted last, so its receivers find the controls and pictures already updated.
void ViewPage::ShowView() {
    showsEmptyView_ = false;
    binder_.Bind(view.details);
    Masks->ShowPictures(view.maskBoxes);
    Previews->ShowPreviews();
    emit DetailsShown();
}

// The animation, the shown ID and the render state are reset on every call, even when the controls
// already show the empty view and the rest is skipped.
void ViewPage::ClearView() {
    ShowEffectsTab->StopAnimation();
    shownId_.reset();
    ws.graphics.render.shownBlockCount = 0;
    for (TPreviewCell& cell : ws.graphics.render.previewCells)
        cell.visible = false;
    // Controls and pictures that show nothing since the last clearing are left as they are.
    if (showsEmptyView_)
        return;
    // The colours are read first and put into the fresh view, because assigning TItemView()
    // discards those the old one held.
    const TMaskColours colours = Masks->MaskColours();
    view = TItemView();
    view.maskColours = colours;
    view.maskBoxes = TMaskBoxes(colours.background);
    Previews->SetShownItem(std::nullopt, 0);
    ShowView();
    // Must follow ShowView, which resets the flag.
    showsEmptyView_ = true;
}

// Looks the item up by its ID instead of keeping a pointer. When no item is shown, or the ID is no
// longer in the list, ShowItemPictures receives null.
void ViewPage::RedrawPictures() {
    showsEmptyView_ = false;
    view.maskColours = Masks->MaskColours();
    const TItemRecord* item = nullptr;
    if (shownId_)
        for (const auto& record : ws.container.itemList)
            if (record->entry.id == *shownId_) {
                item = record.get();
                break;
            }
    OnExit show([this] { Masks->ShowPictures(view.maskBoxes); });
    ShowItemPictures(view, item);
}

void ViewPage::PageControl3Change() {
    const TItemRecord* item = ws.container.currentItem;
    if (!item || item->effectEntry.position == 0)
        return;
    ShowEffectsTab->PageChanged(PageControl3->currentWidget() == ShowEffectsTab);
}

// --- The scrolled canvas ------------------------------------------------------------------

bool ViewPage::eventFilter(QObject* watched, QEvent* event) {
    // The events are only observed: they are passed on, and the fitting happens later.
    if ((watched == canvas_ && event->type() == QEvent::LayoutRequest) ||
        (watched == scroll_->viewport() && event->type() == QEvent::Resize))
        ScheduleCanvasUpdate();
    return QWidget::eventFilter(watched, event);
}

void ViewPage::ScheduleCanvasUpdate() {
    // Many previews move at once; the canvas is fitted once afterwards.
    if (canvasUpdatePending_)
        return;
    canvasUpdatePending_ = true;
    // The zero timer fires once control is back in the event loop, after the current handler has
    // made its changes. With the page as its context, it is dropped if the page is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the fitting, so that a change caused by the fitting itself can request
        // another run.
        canvasUpdatePending_ = false;
        UpdateCanvasSize();
    });
}

void ViewPage::UpdateCanvasSize() {
    leftColumn_->resize(kDetailsWidth, leftColumn_->sizeHint().height());
    const QSize masks = Masks->sizeHint();
    // With a viewport 1400 wide, room is 1400 - 884 - 9 = 507. The masks get that width unless
    // their widest layout needs less; when room falls below their minimum, the minimum wins and
    // the page scrolls.
    const int room = scroll_->viewport()->width() - kMasksLeft - kCanvasMargin;
    const int widest = std::max(masks.width(), Masks->WidthForAllTabs());
    Masks->resize(std::max(Masks->minimumSizeHint().width(), std::min(room, widest)),
                  masks.height());
    const QRect bounds =
        leftColumn_->geometry().united(Masks->geometry()).united(Previews->CellBounds());
    // QRect::right() is the last column inside the rectangle, so masks 507 wide at 884 end at 1390
    // and the canvas becomes 1399 wide, which still fits the viewport of 1400.
    canvas_->resize(bounds.right() + kCanvasMargin, bounds.bottom() + kCanvasMargin);
    Previews->resize(canvas_->size());
}

}  // namespace gw
