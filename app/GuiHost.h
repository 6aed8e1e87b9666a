#pragma once
// The core's host in the program: debug lines go to the debug log of the hex window, messages
// to message boxes, progress to the three progress bars, and long actions let the event loop
// run between their items.
#include <QPointer>
#include <QProgressBar>
#include <QWidget>
#include <array>

#include "core/Host.h"
#include "hexview/ui/HexDisplayForm.h"

namespace gw {

class GuiHost : public IHost {
  public:
    void AddDebugLine(std::string_view line) override;
    void ShowMessage(std::string_view text) override;
    void ProcessEvents() override;
    void SetProgress(ProgressBar bar, int position, int max) override;

    // Debug lines are written from the moment the hex window exists; earlier ones are dropped.
    void SetDebugForm(TForm2* form) { debugForm_ = form; }
    void SetProgressBar(ProgressBar bar, QProgressBar* widget);
    // The window that message boxes are centred on.
    void SetMessageParent(QWidget* parent) { messageParent_ = parent; }
    // On while an action runs the event loop between its items (the open): a progress bar is
    // then painted by the loop together with the rest of the window. Off, it is painted at once,
    // since the action may not let the loop run before it ends.
    void SetProgressPaintedByEvents(bool on) { progressPaintedByEvents_ = on; }

  private:
    QPointer<TForm2> debugForm_;
    std::array<QPointer<QProgressBar>, 3> bars_;
    QPointer<QWidget> messageParent_;
    bool progressPaintedByEvents_ = false;
};

}  // namespace gw
