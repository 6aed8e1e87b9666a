#pragma once
// The one boundary around every user action: an error ends the action with a message box,
// what the action built before stays, and the program goes on.
#include <QObject>
#include <QString>
#include <functional>
#include <utility>

class QWidget;

namespace gw {

// A modal message box with the program's title. A hidden or missing parent centres it on
// the screen.
void ShowMessageBox(QWidget* parent, const QString& text);

// Runs the action; a GildwerkError, std::bad_alloc or any other exception is shown in a
// message box over parent. Returns false when the action ended with an error.
bool RunAction(QWidget* parent, const std::function<void()>& action);

// Runs the task now, or, while an action is running (a long action lets events through),
// when the outermost action has ended; so closing the window in the middle of an action
// does not pull the data from under it.
void RunWhenIdle(std::function<void()> task);

// Connects a signal to a handler that runs inside the boundary. For signals with arguments
// write the lambda yourself and call RunAction in it.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection ConnectAction(Sender* sender, Signal signal, QWidget* context,
                                      Handler handler) {
    return QObject::connect(sender, signal, context,
                            [context, h = std::move(handler)]() { RunAction(context, h); });
}

}  // namespace gw
