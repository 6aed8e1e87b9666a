#pragma once
// While a long action lets the event loop run, the program's windows repaint, scroll and switch
// pages, but their clicks and keys are dropped (never queued and replayed later): no handler may
// start on data the action is changing. Dialogs (message boxes, file dialogs) stay usable, and
// so do the widgets named as exceptions (the action's "Abbrechen" button).
#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace gw {

class TInputGuard : public QObject {
  public:
    explicit TInputGuard(std::vector<QWidget*> exceptions = {});
    ~TInputGuard() override;
    TInputGuard(const TInputGuard&) = delete;
    TInputGuard& operator=(const TInputGuard&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<QPointer<QWidget>> exceptions_;
};

}  // namespace gw
