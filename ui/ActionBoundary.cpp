#include "ui/ActionBoundary.h"

#include <QMessageBox>
#include <QWidget>
#include <exception>
#include <new>
#include <vector>

#include "core/Errors.h"
#include "core/FileSnapshot.h"
#include "ui/MessageTranslator.h"

namespace gw {

void ShowMessageBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Gildwerk"), text, QMessageBox::Ok,
                    parent && parent->isVisible() ? parent : nullptr);
    box.exec();
}

namespace {

// A storage failure of a loaded file during the action is what the error came from. The
// message is shown in the interface's language.
void ShowErrorBox(QWidget* parent, const char* text) {
    ShowMessageBox(parent, LocalizeMessage(ActionErrorText(text)));
}

// GUI thread only.
int actionDepth = 0;
std::vector<std::function<void()>> idleTasks;

// Counts the running actions; the last one to end runs the postponed tasks.
class ActionScope {
  public:
    ActionScope() { ++actionDepth; }
    ~ActionScope() {
        if (--actionDepth > 0)
            return;
        std::vector<std::function<void()>> tasks;
        tasks.swap(idleTasks);
        for (auto& task : tasks) {
            try {
                task();
            } catch (...) {
                // A task runs outside any action; there is no one left to report to.
            }
        }
    }
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;
};
}  // namespace

void RunWhenIdle(std::function<void()> task) {
    if (actionDepth == 0)
        task();
    else
        idleTasks.push_back(std::move(task));
}

bool RunAction(QWidget* parent, const std::function<void()>& action) {
    ActionScope scope;
    try {
        action();
        CheckSnapshotsReadable();
        return true;
    } catch (const std::bad_alloc&) {
        ShowErrorBox(parent, "Out of memory: the action was stopped.");
    } catch (const std::exception& e) {
        ShowErrorBox(parent, e.what());
    } catch (...) {
        ShowErrorBox(parent, "Unknown error: the action was stopped.");
    }
    return false;
}

}  // namespace gw
