/*
 * Implements the painted text panel and the picture box of the interface, with small helpers that
 * create labels, fonts and memos and reach any control's tag or caption in one way. Both widgets
 * paint from stored state: their setters change it and call update, and paintEvent draws it later.
 * TPanel also turns mouse and key input into its clicked signal.
 */
#include "ui/Controls.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QVariant>
#include <algorithm>

namespace gw {

// A null control and one that never got a tag both give 0, since an unset property converts to 0.
int Tag(const QObject* control) {
    return control ? control->property("tag").toInt() : 0;
}
void SetTag(QObject* control, int tag) {
    control->setProperty("tag", tag);
}

namespace {
// A page of a QTabWidget sits in the tab widget's stack.
QTabWidget* OwningTabWidget(const QWidget* page) {
    const QWidget* stack = page->parentWidget();
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}
}  // namespace

// The order of the tests decides: a TPanel that is itself a tab page gives its own caption and not
// the tab's text. The window title is the last resort.
QString ControlCaption(const QWidget* control) {
    if (auto* p = qobject_cast<const TPanel*>(control))
        return p->Caption();
    if (auto* b = qobject_cast<const QAbstractButton*>(control))
        return b->text();
    if (auto* l = qobject_cast<const QLabel*>(control))
        return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(control))
        return g->title();
    if (QTabWidget* tabs = OwningTabWidget(control)) {
        const int i = tabs->indexOf(const_cast<QWidget*>(control));
        if (i >= 0)
            return tabs->tabText(i);
    }
    return control->windowTitle();
}

// Tests the types in the same order as ControlCaption, so that a caption set here is the one read
// back there. Keep the two in step.
void SetControlCaption(QWidget* control, const QString& caption) {
    if (auto* p = qobject_cast<TPanel*>(control))
        return p->SetCaption(caption);
    if (auto* b = qobject_cast<QAbstractButton*>(control))
        return b->setText(caption);
    if (auto* l = qobject_cast<QLabel*>(control))
        return l->setText(caption);
    if (auto* g = qobject_cast<QGroupBox*>(control))
        return g->setTitle(caption);
    if (QTabWidget* tabs = OwningTabWidget(control)) {
        const int i = tabs->indexOf(control);
        if (i >= 0)
            return tabs->setTabText(i, caption);
    }
    control->setWindowTitle(caption);
}

// --- TPanel -----------------------------------------------------------------------------

TPanel::TPanel(const QString& name, QWidget* parent, int preferredWidth)
    : QFrame(parent), preferredWidth_(preferredWidth) {
    setObjectName(name);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    // The fixed vertical policy holds the panel at the height from sizeHint, while its width may
    // follow the layout.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TPanel::SetCaption(const QString& caption) {
    // An unchanged caption costs no repaint, which helps where the same text is set again and
    // again.
    if (caption == caption_)
        return;
    caption_ = caption;
    // The text is only painted, so assistive tools can learn it only through the accessible name.
    setAccessibleName(caption);
    update();
}

void TPanel::SetAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void TPanel::SetNumeric() {
    // QFontInfo gives the size in pixels even for a font set in points, where QFont::pixelSize
    // would return -1.
    setFont(FixedFont(QFontInfo(font()).pixelSize()));
    SetAlignment(Qt::AlignRight);
}

void TPanel::SetClickable(bool clickable) {
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The focus policy is also what keyPressEvent checks before it treats a key as a click.
    setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
}

// An invalid QColor takes the fill away again, as paintEvent fills only with a valid one.
void TPanel::SetColor(const QColor& color) {
    color_ = color;
    update();
}

QSize TPanel::sizeHint() const {
    // A font 16 pixels high with a frame of 1 gives 16 + 2 + 4 = 22.
    return {preferredWidth_, fontMetrics().height() + 2 * frameWidth() + 4};
}

// A preferred width of 200 may shrink to 80, while one of 50 stays 50.
QSize TPanel::minimumSizeHint() const {
    // Number panels keep their width; long path and text panels may shrink to a useful minimum.
    return {std::min(preferredWidth_, 80), sizeHint().height()};
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect inner = contentsRect();
    if (color_.isValid())
        p.fillRect(inner, color_);
    drawFrame(&p);
    const QRect textRect = inner.adjusted(3, 0, -3, 0);
    p.setPen(palette().color(QPalette::WindowText));
    // Eliding in the middle keeps both ends of a long path readable, its start and the file name.
    p.drawText(textRect, static_cast<int>(alignment_ | Qt::AlignVCenter),
               fontMetrics().elidedText(caption_, Qt::ElideMiddle, textRect.width()));
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = inner.adjusted(1, 1, -1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
    QFrame::mouseReleaseEvent(event);
    // The button has to be released inside the panel, so dragging off it before letting go cancels
    // the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void TPanel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (focusPolicy() != Qt::NoFocus &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        emit clicked();
        // Returning without the base class leaves the event accepted, so Return does not go on to
        // a parent, such as a dialog with a default button.
        return;
    }
    QFrame::keyPressEvent(event);
}

// --- TImageBox --------------------------------------------------------------------------

TImageBox::TImageBox(const QString& name, QSize size, bool stretch, QWidget* parent)
    : QWidget(parent), stretch_(stretch) {
    setObjectName(name);
    resize(size);
    setFixedSize(size);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    // The image has to exist before ClearPicture, because filling a null image does nothing.
    picture_ = QImage(size, QImage::Format_ARGB32);
    ClearPicture();
}

void TImageBox::SetPicture(QImage picture) {
    picture_ = std::move(picture);
    update();
}

// Keeps the size of the current picture. If the caller still shares that image, fill detaches
// first and the caller's copy stays as it was.
void TImageBox::ClearPicture() {
    picture_.fill(palette().color(QPalette::Button));
    update();
}

void TImageBox::paintEvent(QPaintEvent*) {
    if (picture_.isNull())
        return;
    QPainter p(this);
    // Stretching fits the picture to the whole box without keeping its proportions; otherwise it
    // is drawn in its own size from the top left corner and cut off at the edges.
    if (stretch_)
        p.drawImage(rect(), picture_);
    else
        p.drawImage(0, 0, picture_);
}

// --- Factories --------------------------------------------------------------------------

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QFont FixedFont(int pixelSize) {
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Asks which font the system really found, as a missing family is silently replaced and may
    // not be fixed pitch. The pixel size is set after this, because the replacement would lose it.
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(pixelSize);
    return font;
}

QPlainTextEdit* MakeMemo(const QString& name, QWidget* parent) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    // Without this, text changes made by the program would pile up in an undo history that a
    // read-only view has no use for.
    memo->setUndoRedoEnabled(false);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setFont(FixedFont(12));
    return memo;
}

}  // namespace gw
