#include "itemview/ui/PreviewPanel.h"

#include <QEvent>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/ContainerState.h"
#include "core/Primitives.h"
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
    for (QRadioButton* b : {Zoom0RadioButton, Zoom1RadioButton, Zoom2RadioButton})
        connect(b, &QRadioButton::clicked, this,
                [this, b] { RunAction(this, [this, b] { Zoom0RadioButtonClick(b); }); });
}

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
        SetTag(b, tag++);
        layout->addWidget(b);
    }
    Zoom0RadioButton->setChecked(true);
    layout->addStretch();
    return sheet;
}

void PreviewPanel::CreatePreviewCells() {
    for (int i = 0; i < kPreviewCount; ++i) {
        if (previewCells[i])
            continue;
        auto* cell = new TImageBox(Num("previewCell", i), QSize(55, 55), true, this);
        cell->move(kCellsLeft + 59 * (i % 6), 8 + 59 * (i / 6));
        cell->installEventFilter(this);
        cell->show();
        previewCells[i] = cell;
    }
    InitPreviewCells(ws.ForGraphics(), ToRgba(palette().color(QPalette::Button)));
    ShowPreviews();
}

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

QRect PreviewPanel::CellBounds() const {
    QRect bounds;
    for (const TImageBox* cell : previewCells)
        if (cell && !cell->isHidden())
            bounds = bounds.united(cell->geometry());
    return bounds;
}

void PreviewPanel::ShowItem(const TItemRecord& item, int mode) {
    const bool haveTable = SelectItemColourTable(ws.ForGraphics(), item, GroupForRenderMode(mode));
    emit ColourTableChanged();
    if (!haveTable)
        return;  // the table does not exist; the debug log says so
    emit ShowRequested();
    shownItemId_ = item.entry.id;
    shownMode_ = mode;
    OnExit show([this] { ShowPreviews(); });
    RenderItemBlocks(ws.ForGraphics(), mode, false);
}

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
    OnExit show([this] { ShowPreviews(); });
    return RenderItemBlocks(ws.ForGraphics(), shownMode_, false);
}

void PreviewPanel::Zoom0RadioButtonClick(const QRadioButton* button) {
    ws.graphics.activeZoom = Tag(button);
    RenderShownItem();
}

bool PreviewPanel::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched != this && (type == QEvent::Move || type == QEvent::Resize ||
                            type == QEvent::Show || type == QEvent::Hide))
        emit CellsChanged();
    return QWidget::eventFilter(watched, event);
}

}  // namespace gw
