/*
 * Shows the blocks of one item as a grid of small pictures, with a zoom choice, tool tips and an
 * enlarged view on double-click. The item is remembered by id and render mode; the pictures,
 * positions and active zoom level live in ws.graphics, shared with the drawing code. A zoom click
 * sets the level, RenderShownItem draws into that shared state, and ShowPreviews copies the result
 * into the boxes. CreatePreviewCells must have run before anything can appear; until then the
 * methods skip the missing boxes.
 */
#include "itemview/ui/PreviewPanel.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ContainerState.h"
#include "core/Primitives.h"
#include "core/Text.h"
#include "core/TextLists.h"
#include "graphics/BlockRender.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "itemview/ui/ViewParts.h"
#include "session/Workspace.h"
#include "ui/ActionBoundary.h"

namespace gw {

namespace {
constexpr int kCellsLeft = 520;  // previews start here (creation layout)
}  // namespace

PreviewPanel::PreviewPanel(Workspace& workspace, QWidget* parent) : QWidget(parent), ws(workspace) {
    setObjectName("ViewPreviews");
    ZoomSheet = BuildZoomSheet();
    // The clicked signal comes once per user click and not from setChecked, whereas toggled would
    // also come from the button that loses its check and draw twice per change.
    for (QRadioButton* b : {Zoom0RadioButton, Zoom1RadioButton, Zoom2RadioButton})
        connect(b, &QRadioButton::clicked, this,
                [this, b] { RunAction(this, [this, b] { Zoom0RadioButtonClick(b); }); });
}

// The sheet is created without a parent and is not placed in this panel, so it must be put into a
// layout or given a parent elsewhere. The buttons exclude one another because they end up under
// the same parent.
QWidget* PreviewPanel::BuildZoomSheet() {
    auto* sheet = new QWidget;
    sheet->setObjectName("ZoomSheet");
    ZoomLabel = MakeLabel("ZoomLabel", "", nullptr);
    Zoom0RadioButton = new QRadioButton;
    Zoom1RadioButton = new QRadioButton;
    Zoom2RadioButton = new QRadioButton;
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(ZoomLabel);
    int tag = 0;
    for (QRadioButton* b : {Zoom0RadioButton, Zoom1RadioButton, Zoom2RadioButton}) {
        b->setObjectName(Num("Zoom", tag) + "RadioButton");
        // The tag is the zoom level, 0 to 2, which Zoom0RadioButtonClick stores as the active one.
        // It is raised only after the name has been formed, so Zoom0RadioButton gets 0.
        SetTag(b, tag++);
        layout->addWidget(b);
    }
    Zoom0RadioButton->setChecked(true);
    layout->addStretch();
    return sheet;
}

// Can be called again: existing cells are kept and only the shared preview state is set up anew.
void PreviewPanel::CreatePreviewCells() {
    for (int i = 0; i < kPreviewCount; ++i) {
        if (previewCells[i])
            continue;
        auto* cell = new TImageBox(Num("previewCell", i), QSize(55, 55), true, this);
        // Six cells to a row, 55 pixels wide with a gap of 4. Cell 8 is in column 2 of row 1, at x
        // = 520 + 118 = 638 and y = 8 + 59 = 67.
        cell->move(kCellsLeft + 59 * (i % 6), 8 + 59 * (i / 6));
        cell->installEventFilter(this);
        cell->show();
        previewCells[i] = cell;
    }
    InitPreviewCells(ws.ForGraphics(), ToRgba(palette().color(QPalette::Button)));
    ShowPreviews();
}

// Copies the shared preview state into the boxes without drawing anything; each box takes the size
// of its picture and the position stored in its cell.
void PreviewPanel::ShowPreviews() {
    const auto& cells = ws.graphics.render.previewCells;
    for (int i = 0; i < kPreviewCount; ++i) {
        TImageBox* box = previewCells[static_cast<size_t>(i)];
        if (!box)
            continue;
        const TPreviewCell& cell = cells[static_cast<size_t>(i)];
        // A block without a picture (no entry at this zoom level, no pixels, not decoded)
        // shows nothing rather than an earlier block.
        if (!cell.visible || cell.picture.Empty()) {
            box->hide();
            continue;
        }
        box->SetPicture(ToQImage(cell.picture));
        box->setFixedSize(cell.picture.width, cell.picture.height);
        box->move(cell.left, cell.top);
        box->show();
    }
}

// The test is isHidden, not isVisible: a cell that was not hidden itself still counts while the
// panel or its window is not on screen. With no such cell the result is an empty rectangle.
QRect PreviewPanel::CellBounds() const {
    QRect bounds;
    for (const TImageBox* cell : previewCells)
        if (cell && !cell->isHidden())
            bounds = bounds.united(cell->geometry());
    return bounds;
}

// Only records the item and renews the tips; the pictures change when RenderShownItem or
// ShowPreviews is called.
void PreviewPanel::SetShownItem(std::optional<int32_t> id, int mode) {
    shownItemId_ = id;
    shownMode_ = mode;
    SetToolTips();
}

// Searches by id at each call instead of keeping a pointer, so an item that has left the list
// gives null and not a dangling record.
const TItemRecord* PreviewPanel::ShownRecord() const {
    if (!shownItemId_)
        return nullptr;
    for (const auto& record : ws.container.itemList)
        if (record->entry.id == *shownItemId_)
            return record.get();
    return nullptr;
}

// Gives null for a missing item, a zoom level outside 0 to 2 or an index past the group's blocks:
// with 3 blocks, 2 is the last valid index. The pointer refers into the record and must not be
// kept across changes to it.
const TBshBlock* PreviewPanel::ShownBlock(int i) const {
    const TItemRecord* item = ShownRecord();
    if (!item || i < 0 || ws.graphics.activeZoom < 0 || ws.graphics.activeZoom > 2)
        return nullptr;
    const auto& blocks = item->group(GroupForRenderMode(shownMode_))
                             .zoom[static_cast<size_t>(ws.graphics.activeZoom)]
                             .blocks;
    return static_cast<size_t>(i) < blocks.size() ? &blocks[static_cast<size_t>(i)] : nullptr;
}

void PreviewPanel::SetToolTips() {
    const TextList& encodings = ws.texts.BmpEncodingList;
    // Setting a tip sends an event to the cell: unchanged tips are left alone.
    auto setTip = [](TImageBox& box, const QString& tip) {
        if (box.toolTip() != tip)
            box.setToolTip(tip);
    };
    for (int i = 0; i < kPreviewCount; ++i) {
        TImageBox* box = previewCells[static_cast<size_t>(i)];
        if (!box)
            continue;
        const TBshBlock* b = ShownBlock(i);
        if (!b || !ws.graphics.render.previewCells[static_cast<size_t>(i)].visible) {
            setTip(*box, {});
            continue;
        }
        QString encoding = QString::number(b->encoding);
        // An encoding number beyond the text list is shown as the bare number.
        if (b->encoding < encodings.size())
            encoding += " (" + ToQ(encodings[b->encoding]) + ")";
        setTip(*box, QString("Block %1: %2\n%3 \u00d7 %4 Pixel\nKodierung %5")
                         .arg(i)
                         .arg(ToQ(ConvertToUtf8(b->name)))
                         .arg(b->width)
                         .arg(b->height)
                         .arg(encoding));
    }
}

// Decodes the block again and does not scale up the preview's picture. Without an item, a block, a
// colour table or decoded pixels no dialog opens.
void PreviewPanel::ShowEnlarged(int i) {
    const TItemRecord* item = ShownRecord();
    const TBshBlock* block = ShownBlock(i);
    const TColourTable* table = CurrentColourTable(ws.graphics);
    if (!item || !block || !table)
        return;
    const TGraphicsContext gx = ws.ForGraphics();
    const TBlockPixels* px = DecodeBlock(gx, item->group(GroupForRenderMode(shownMode_)), i, 0,
                                         TransparentIndex(ws.graphics), BlackIndex(ws.graphics));
    if (!px || px->width <= 0 || px->height <= 0)
        return;
    QImage image = ToQImage(BlockImage(*px, table->colours, ws.graphics.render.alphaCheck));
    // Whole multiples of the block's pixels, up to about 640 pixels on the longer side.
    const int factor = std::clamp(640 / std::max(image.width(), image.height()), 1, 8);
    // The factor is a whole number from 1 to 8, and the fast transformation keeps pixel edges
    // sharp. A 64 x 31 block would give 10, is held to 8 and becomes 512 x 248; a 200 x 100 block
    // gets 3; one wider than 640 gets 0, raised to 1.
    image = image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The dialog is shown without blocking, so several can be open at once, and each deletes
    // itself when closed.
    auto* dialog = new QDialog(window());
    dialog->setObjectName("BlockEnlargedDialog");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The title is the first line of the cell's tool tip, so it depends on SetToolTips having run
    // for the shown item.
    dialog->setWindowTitle(previewCells[static_cast<size_t>(i)]->toolTip().section('\n', 0, 0));
    auto* label = new QLabel;
    label->setObjectName("BlockEnlargedImage");
    label->setPixmap(QPixmap::fromImage(image));
    auto* area = new QScrollArea;
    area->setWidget(label);
    area->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(area);
    dialog->resize(std::min(image.width() + 40, 900), std::min(image.height() + 40, 700));
    dialog->show();
}

// Returns false without drawing when the container is busy, no item is set, the item cannot be
// selected or it has no colour table. ColourTableChanged is emitted before the table check, so
// listeners also learn of a failed choice.
bool PreviewPanel::RenderShownItem() {
    if (ws.container.containerBusy || !shownItemId_)
        return false;
    // An export may have made another item current since.
    SelectItemById(ws.container, *shownItemId_);
    if (!ws.container.currentItem)
        return false;
    const bool haveTable = SelectItemColourTable(ws.ForGraphics(), *ws.container.currentItem,
                                                 GroupForRenderMode(shownMode_));
    emit ColourTableChanged();
    if (!haveTable)
        return false;
    // Runs as the function is left, after RenderItemBlocks has produced its result, so the boxes
    // are updated whether that result is true or false.
    OnExit show([this] { ShowPreviews(); });
    return RenderItemBlocks(ws.ForGraphics(), shownMode_, false);
}

void PreviewPanel::Zoom0RadioButtonClick(const QRadioButton* button) {
    ws.graphics.activeZoom = Tag(button);
    // The tips depend on the active zoom level, so they are renewed on leaving even if
    // RenderShownItem returns early; running last, they also see the visibility flags of the new
    // drawing.
    OnExit tips([this] { SetToolTips(); });
    RenderShownItem();
}

// Handles the events of the cells, on which this panel is installed as filter. A double-click on a
// cell is consumed, while moves, size changes, showing and hiding are reported through
// CellsChanged and still reach the cell. One ShowPreviews can therefore emit CellsChanged many
// times.
bool PreviewPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick && watched != this)
        for (int i = 0; i < kPreviewCount; ++i)
            if (previewCells[static_cast<size_t>(i)] == watched) {
                RunAction(this, [this, i] { ShowEnlarged(i); });
                return true;
            }
    if (watched != this && (type == QEvent::Move || type == QEvent::Resize ||
                            type == QEvent::Show || type == QEvent::Hide))
        emit CellsChanged();
    return QWidget::eventFilter(watched, event);
}

}  // namespace gw
