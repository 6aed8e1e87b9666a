/*
 * Provides a 16 x 16 colour picker and the page that places it beside the table grid, the
 * transparency choice and the export controls. In the picker, mouse positions go through CellAt to
 * a cell index, and clicks and arrow keys both end in SetSelectedIndex, which repaints and emits
 * SelColorChange. Mouse movement emits CursorColour and leaves the selection alone. The page's
 * constructor creates the child widgets first and then nests them in layouts; it connects none of
 * the picker's signals itself.
 */
#include "graphics/PalettePage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/GridView.h"
#include "app/MainForm.h"
#include "core/Workspace.h"

namespace gw {

// --- TColourPalette ---------------------------------------------------------------------

TColourPalette::TColourPalette(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    setFixedSize(sizeHint());
    // Without tracking, Qt sends move events only while a button is held, and CursorColour would
    // not follow a free mouse.
    setMouseTracking(true);
    // Lets the control take the keyboard focus by click and by Tab, which the arrow keys depend
    // on.
    setFocusPolicy(Qt::StrongFocus);
    colours_.fill(palette().color(QPalette::Button));
}

// Keeps the selected index and emits nothing, so a display of the selected colour has to be
// refreshed by the caller.
void TColourPalette::SetColours(const std::array<QColor, kCells>& colours) {
    colours_ = colours;
    update();
}

void TColourPalette::SetSelectedIndex(int index) {
    // Callers rely on this check: clicks outside the cells and key steps over the edge arrive here
    // as invalid indices. Choosing the current cell again emits no signal, and a selection once
    // made cannot be taken back to -1.
    if (index < 0 || index >= kCells || index == selected_)
        return;
    // Stored before the signal goes out, so a slot that asks SelectedIndex already gets the new
    // cell.
    selected_ = index;
    update();
    emit SelColorChange(index, colours_[static_cast<size_t>(index)]);
}

int TColourPalette::CellAt(QPoint pos) const {
    // Division rounds towards zero, so without this test x = -5 would give column 0 and count as a
    // hit.
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    const int col = pos.x() / kCellSize;
    const int row = pos.y() / kCellSize;
    // Position (45, 70) is column 2, row 3, so cell 50. The widget's extra last pixel, x = 320,
    // gives column 16 and therefore -1.
    return col < 16 && row < 16 ? row * 16 + col : -1;
}

void TColourPalette::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    for (int i = 0; i < kCells; ++i) {
        const QRect cell((i % 16) * kCellSize, (i / 16) * kCellSize, kCellSize, kCellSize);
        p.fillRect(cell, colours_[static_cast<size_t>(i)]);
        // With a one pixel pen drawRect reaches one pixel past the rectangle's right and bottom,
        // so neighbours share a line and sizeHint adds one pixel to the 320.
        p.drawRect(cell);
    }
    if (selected_ >= 0) {
        const QRect cell((selected_ % 16) * kCellSize, (selected_ / 16) * kCellSize, kCellSize,
                         kCellSize);
        // Drawn after all cells, since a neighbour painted later would cover part of the frame.
        // Its colour shows whether the arrow keys currently act on this control.
        p.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : Qt::white, 2));
        p.drawRect(cell.adjusted(1, 1, -1, -1));
    }
}

void TColourPalette::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        SetSelectedIndex(CellAt(event->position().toPoint()));
}

void TColourPalette::mouseMoveEvent(QMouseEvent* event) {
    const int i = CellAt(event->position().toPoint());
    // Off the cells nothing is emitted, so a receiver keeps showing the last colour reported.
    if (i >= 0)
        emit CursorColour(i, colours_[static_cast<size_t>(i)]);
}

void TColourPalette::keyPressEvent(QKeyEvent* event) {
    // With nothing selected cur is 0, so Left and Up give negative indices, which are ignored,
    // while Right and Down start at cell 0.
    const int cur = std::max(selected_, 0);
    switch (event->key()) {
        case Qt::Key_Left:
            // Steps run through the rows: Left from 16 goes to 15, the end of the row above. Left
            // from 0 is ignored.
            SetSelectedIndex(cur - 1);
            break;
        case Qt::Key_Right:
            SetSelectedIndex(selected_ < 0 ? 0 : cur + 1);
            break;
        case Qt::Key_Up:
            SetSelectedIndex(cur - 16);
            break;
        case Qt::Key_Down:
            // From the last row the step leaves the range, as 250 + 16 = 266 does, and the
            // selection stays.
            SetSelectedIndex(selected_ < 0 ? 0 : cur + 16);
            break;
        default:
            // The base class ignores keys it does not use, which lets them travel on to the parent
            // widget.
            QWidget::keyPressEvent(event);
            return;
    }
}

// Tool tips are answered here because the text depends on the cell under the mouse, which one
// fixed widget tool tip cannot express.
bool TColourPalette::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = CellAt(help->pos());
        if (i < 0) {
            QToolTip::hideText();
        } else {
            // name() gives #rrggbb; its # is cut off before the upper-casing, so 255, 0, 128 shows
            // as Hex: #FF0080.
            const QColor c = colours_[static_cast<size_t>(i)];
            QToolTip::showText(help->globalPos(),
                               QString("RGB(%1, %2, %3)\nHex: #%4")
                                   .arg(c.red())
                                   .arg(c.green())
                                   .arg(c.blue())
                                   .arg(c.name().mid(1).toUpper()),
                               this);
        }
        return true;
    }
    return QWidget::event(event);
}

// --- PalettePage ------------------------------------------------------------------------

PalettePage::PalettePage(TForm1& owner) : QWidget(nullptr), form(owner) {
    setObjectName("PaletteSheet");

    ColourGridModel = new TStringGridModel(form.ws.ColourGrid, this);
    ColourGrid = new TGridView("ColourGrid", ColourGridModel, this);
    ColourGrid->SetColumnWidths({53, 49, 53, 51, 241, 59});
    // The six column widths add up to 506, so the minimum is 530; a width changed above must be
    // changed here too.
    ColourGrid->setMinimumWidth(53 + 49 + 53 + 51 + 241 + 59 + 24);

    mbColorPalette1 = new TColourPalette("mbColorPalette1", this);
    sc = new TPanel("sc", this, 60);
    uc = new TPanel("uc", this, 60);
    sc->setFixedSize(120, 40);
    uc->setFixedSize(120, 40);
    LblSelectedColor = MakeLabel("LblSelectedColor", "", this);
    LblColorUnderCursor = MakeLabel("LblColorUnderCursor", "", this);

    TranspGroup = new QGroupBox(this);
    TranspGroup->setObjectName("TranspGroup");
    clFuchsiaRadio = new QRadioButton(TranspGroup);
    clFuchsiaRadio->setObjectName("clFuchsiaRadio");
    // Radio buttons with the same parent exclude each other, so this is the starting choice and
    // checking another one clears it.
    clFuchsiaRadio->setChecked(true);
    clUserRadio = new QRadioButton(TranspGroup);
    clUserRadio->setObjectName("clUserRadio");
    clBlackRadio = new QRadioButton(TranspGroup);
    clBlackRadio->setObjectName("clBlackRadio");
    TranspfPanel = new TPanel("TranspfPanel", TranspGroup, 48);
    TranspbPanel = new TPanel("TranspbPanel", TranspGroup, 48);
    BlackPanel = new TPanel("BlackPanel", TranspGroup, 48);
    auto* transp = new QGridLayout(TranspGroup);
    transp->addWidget(clFuchsiaRadio, 0, 0);
    transp->addWidget(TranspfPanel, 0, 1);
    transp->addWidget(clUserRadio, 1, 0);
    transp->addWidget(TranspbPanel, 1, 1);
    transp->addWidget(clBlackRadio, 2, 0);
    transp->addWidget(BlackPanel, 2, 1);
    transp->setColumnStretch(0, 1);

    AnzPalettenLabel = MakeLabel("AnzPalettenLabel", "", this);
    AnzPalettenPanel = new TPanel("AnzPalettenPanel", this, 60);
    PalIDPanel = new TPanel("PalIDPanel", this, 60);
    SavePalettes = new QPushButton(this);
    SavePalettes->setObjectName("SavePalettes");
    PaletteMemo = MakeMemo("PaletteMemo", this);
    PaletteProgressBar = new QProgressBar(this);
    PaletteProgressBar->setObjectName("PaletteProgressBar");
    // A range of 0 to 0 would make Qt show a busy animation; with 0 to 1 and the reset the bar
    // rests empty.
    PaletteProgressBar->setRange(0, 1);
    PaletteProgressBar->reset();

    auto* counts = new QGridLayout;
    counts->addWidget(AnzPalettenLabel, 0, 0);
    counts->addWidget(AnzPalettenPanel, 0, 1);
    counts->addWidget(new QLabel("ID der Farbtabelle:"), 1, 0);
    counts->addWidget(PalIDPanel, 1, 1);
    // The empty third column takes the spare width and keeps labels and panels together on the
    // left.
    counts->setColumnStretch(2, 1);

    auto* previews = new QGridLayout;
    previews->addWidget(LblSelectedColor, 0, 0);
    previews->addWidget(sc, 1, 0);
    previews->addWidget(LblColorUnderCursor, 0, 1);
    previews->addWidget(uc, 1, 1);

    auto* paletteColumn = new QVBoxLayout;
    paletteColumn->addWidget(mbColorPalette1);
    paletteColumn->addLayout(previews);
    paletteColumn->addStretch();

    auto* sideColumn = new QVBoxLayout;
    sideColumn->addLayout(counts);
    sideColumn->addWidget(TranspGroup);
    sideColumn->addWidget(SavePalettes);
    sideColumn->addWidget(PaletteProgressBar);
    sideColumn->addWidget(PaletteMemo, 1);

    auto* layout = new QHBoxLayout(this);
    // Spare width is shared 3 to 2 between the grid and the side column; the palette column has no
    // stretch, as its main control is of fixed size.
    layout->addWidget(ColourGrid, 3);
    layout->addLayout(paletteColumn);
    layout->addLayout(sideColumn, 2);
}

}  // namespace gw
