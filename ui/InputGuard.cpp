/*
 * Filters the application's events from construction to destruction of the guard, swallowing the
 * listed clicks, keys and drops unless their receiver is exempt. Other events, such as paints,
 * timers and wheel turns, pass untouched.
 */
#include "ui/InputGuard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QWidget>

namespace gw {

TInputGuard::TInputGuard(std::vector<QWidget*> exceptions) {
    for (QWidget* w : exceptions)
        exceptions_.emplace_back(w);
    qApp->installEventFilter(this);
}

TInputGuard::~TInputGuard() {
    qApp->removeEventFilter(this);
}

bool TInputGuard::eventFilter(QObject* watched, QEvent* event) {
    bool mouse = false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            mouse = true;
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::Drop:
            break;
        default:
            return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // Input reaches the native window object before Qt hands it to a widget; that first pass goes
    // through, and the widget's event is judged.
    if (!widget)
        return false;
    // An entry that is null or whose widget was destroyed exempts nothing.
    for (const QPointer<QWidget>& allowed : exceptions_)
        if (allowed && (widget == allowed || allowed->isAncestorOf(widget)))
            return false;
    if (mouse && (qobject_cast<QScrollBar*>(widget) || qobject_cast<QTabBar*>(widget)))
        return false;
    return !qobject_cast<QDialog*>(widget->window());
}

}  // namespace gw
