/*
 * Runs an action and turns whatever exception it throws into a modal warning box, so that callers
 * get true or false and need no handlers of their own.
 */
#include "app/ActionBoundary.h"

#include <QMessageBox>
#include <QWidget>
#include <exception>
#include <new>

#include "core/Errors.h"

namespace gw {

void ShowMessageBox(QWidget* parent, const QString& text) {
    // A parent that is null or not visible is left out, and the box then stands as a window of its
    // own.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Gildwerk"), text, QMessageBox::Ok,
                    parent && parent->isVisible() ? parent : nullptr);
    box.exec();
}

bool RunAction(QWidget* parent, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const GildwerkError& e) {
        ShowMessageBox(parent, QString::fromUtf8(e.what()));
    } catch (const std::bad_alloc&) {
        ShowMessageBox(parent, QStringLiteral("Out of memory: the action was stopped."));
    } catch (const std::exception& e) {
        ShowMessageBox(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessageBox(parent, QStringLiteral("Unknown error: the action was stopped."));
    }
    return false;
}

}  // namespace gw
