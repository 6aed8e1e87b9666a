/*
 * Draws a square grid of colour cells and turns mouse and keyboard input into a selected cell
 * index. Clicks and handled keys both end in SelectCell, the one place that emits SelColorChange;
 * SetColours and ClearSelection change the selection silently. selected_ and hovered_ hold cell
 * indexes with -1 for none, and painting and hints combine them with colours_. CellAt and CellRect
 * convert between positions and indexes and must stay in step.
 */
#include "graphics/ui/PaletteWidget.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <algorithm>

namespace gw {

TColourPalette::TColourPalette(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    // 16 cells of 20 pixels plus one make 321 pixels each way.
    setFixedSize(sizeHint());
    // Without tracking, Qt reports mouse moves only while a button is held, and hovering would go
    // unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // Gives the cells a neutral colour until the first SetColours.
    colours_.fill(palette().color(QPalette::Button));
}

// No signal is emitted, so a page refresh can call this without causing a new selection in the
// core.
void TColourPalette::SetColours(const std::array<QColor, kCells>& colours) {
    colours_ = colours;
    selected_ = -1;
    update();
}

void TColourPalette::SelectCell(int index) {
    // CellAt returns -1 outside the cells, so a click there ends here and the old selection stays.
    if (index < 0 || index >= kCells)
        return;
    selected_ = index;
    update();
    emit SelColorChange(index, colours_[static_cast<size_t>(index)]);
}

void TColourPalette::ClearSelection() {
    selected_ = -1;
    update();
}

int TColourPalette::CellAt(QPoint pos) const {
    // Tested before dividing, because integer division rounds towards zero: -5 / 20 is 0 and would
    // count as the first column.
    if (pos.x() < 0 || pos.y() < 0)
        return -1;
    const int col = pos.x() / kCellSize;
    const int row = pos.y() / kCellSize;
    // Position (45, 21) gives column 2, row 1 and so index 18. The extra pixel at 320 gives column
    // 16, which is outside. kColumns also limits the rows because the grid is square.
    return col < kColumns && row < kColumns ? row * kColumns + col : -1;
}

QRect TColourPalette::CellRect(int index) {
    return {(index % kColumns) * kCellSize, (index / kColumns) * kCellSize, kCellSize, kCellSize};
}

QString TColourPalette::HintText(int index) const {
    if (index < 0 || index >= kCells)
        return {};
    const QColor c = colours_[static_cast<size_t>(index)];
    return QString("RGB(%1, %2, %3)\nHex: #%4")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.name(QColor::HexRgb).mid(1).toUpper());
}

// Later layers cover earlier ones: cells, hover frame, selection frame, then focus frame.
void TColourPalette::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    // Each cell sits in a sunken one-pixel frame, so neighbouring equal colours stay apart.
    const QColor shade = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    for (int i = 0; i < kCells; ++i) {
        const QRect cell = CellRect(i);
        p.setPen(shade);
        p.drawLine(cell.topLeft(), cell.topRight());
        p.drawLine(cell.topLeft(), cell.bottomLeft());
        p.setPen(light);
        p.drawLine(cell.bottomLeft(), cell.bottomRight());
        p.drawLine(cell.topRight(), cell.bottomRight());
        // One pixel is left free on each side, so a 20-pixel cell shows 18 x 18 pixels of colour
        // inside its frame.
        p.fillRect(cell.adjusted(1, 1, -1, -1), colours_[static_cast<size_t>(i)]);
    }
    if (hovered_ >= 0 && hovered_ != selected_) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1));
        // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
        // so it is reduced by one to stay inside the cell.
        p.drawRect(CellRect(hovered_).adjusted(0, 0, -1, -1));
    }
    if (selected_ >= 0) {
        // Black outside, white inside: visible on every colour.
        const QRect cell = CellRect(selected_);
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(cell.adjusted(1, 1, -1, -1));
        p.setPen(QPen(Qt::white, 1));
        p.drawRect(cell.adjusted(2, 2, -3, -3));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // The focus frame surrounds the selected cell, or the whole control when nothing is
        // selected.
        option.rect = selected_ >= 0 ? CellRect(selected_).adjusted(-1, -1, 1, 1) : rect();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void TColourPalette::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        SelectCell(CellAt(event->position().toPoint()));
}

void TColourPalette::mouseMoveEvent(QMouseEvent* event) {
    const int i = CellAt(event->position().toPoint());
    // Repaints only when the cell changes, while CellHovered below is emitted for every move over
    // a cell.
    if (i != hovered_) {
        hovered_ = i;
        update();
    }
    if (i >= 0)
        emit CellHovered(i, colours_[static_cast<size_t>(i)]);
}

void TColourPalette::leaveEvent(QEvent* event) {
    // Otherwise the hover frame would stay on the last cell. No signal reports the leaving.
    hovered_ = -1;
    update();
    QWidget::leaveEvent(event);
}

void TColourPalette::keyPressEvent(QKeyEvent* event) {
    const int cur = selected_;
    // The clamp stops Left at 0 and Right at 255; in between they run on across rows, so Right
    // from 15 goes to 16.
    auto move = [&](int to) { SelectCell(std::clamp(to, 0, kCells - 1)); };
    switch (event->key()) {
        case Qt::Key_Left:
            move(cur < 0 ? 0 : cur - 1);
            break;
        case Qt::Key_Right:
            move(cur < 0 ? 0 : cur + 1);
            break;
        case Qt::Key_Up:
            move(cur < 0 ? 0 : cur >= kColumns ? cur - kColumns : cur);
            break;
        case Qt::Key_Down:
            // Up and Down stay put at the edge rows: from 250, 266 would be past the end, so 250
            // is selected and reported again.
            move(cur < 0 ? 0 : cur + kColumns < kCells ? cur + kColumns : cur);
            break;
        case Qt::Key_Home:
            move(0);
            break;
        case Qt::Key_End:
            move(kCells - 1);
            break;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Reports the current cell again, or selects cell 0 when there is none.
            move(std::max(cur, 0));
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    // Tested again because a slot connected to SelColorChange may have cleared the selection. The
    // hint is placed at the cell, since keyboard use has no mouse position to follow.
    if (selected_ >= 0)
        QToolTip::showText(mapToGlobal(CellRect(selected_).bottomRight()), HintText(selected_),
                           this, CellRect(selected_));
}

bool TColourPalette::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int i = CellAt(help->pos());
        if (i < 0)
            QToolTip::hideText();
        else
            // Bound to the cell, so the hint follows the mouse from cell to cell.
            QToolTip::showText(help->globalPos(), HintText(i), this, CellRect(i));
        return true;
    }
    return QWidget::event(event);
}

}  // namespace gw
