#include "ui/ResponsiveAction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <utility>

#include "core/Host.h"
#include "session/Workspace.h"
#include "ui/InputGuard.h"

namespace gw {

namespace {

// The host while the action runs: everything goes to the program's host. Asking whether to
// stop, which the action does between two files, is where the window repaints and answers.
class ResponsiveHost final : public IHost {
  public:
    ResponsiveHost(IHost& inner, const bool& cancelClicked)
        : inner_(inner), cancelClicked_(cancelClicked) {}
    void AddDebugLine(std::string_view line) override { inner_.AddDebugLine(line); }
    void ShowMessage(std::string_view text) override { inner_.ShowMessage(text); }
    void SetProgress(ProgressBar bar, int position, int max) override {
        inner_.SetProgress(bar, position, max);
    }
    void ProcessEvents() override { inner_.ProcessEvents(); }
    bool CancelRequested() override {
        inner_.ProcessEvents();
        if (cancelClicked_ || inner_.CancelRequested())
            told_ = true;
        return told_;
    }
    // Whether the action was told to stop (it asked, and the answer was yes).
    bool Told() const { return told_; }

  private:
    IHost& inner_;
    const bool& cancelClicked_;
    bool told_ = false;
};

// The window while the action runs; put back also when it ends with an error.
class Scope {
  public:
    Scope(Workspace& ws, const TResponsiveControls& controls)
        : ws_(ws),
          programHost_(&ws.Host()),
          host_(*programHost_, cancelClicked_),
          guard_({controls.cancel}),
          cancel_(controls.cancel) {
        for (QWidget* w : controls.disabled) {
            disabled_.emplace_back(w, w->isEnabled());
            w->setEnabled(false);
        }
        if (cancel_) {
            QObject::connect(cancel_, &QAbstractButton::clicked, &context_,
                             [this] { cancelClicked_ = true; });
            cancel_->setEnabled(true);
        }
        ws_.SetHost(&host_);
        QApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~Scope() {
        QApplication::restoreOverrideCursor();
        ws_.SetHost(programHost_);
        if (cancel_)
            cancel_->setEnabled(false);
        for (auto& [w, enabled] : disabled_)
            if (w)
                w->setEnabled(enabled);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    bool Stopped() const { return host_.Told(); }

  private:
    Workspace& ws_;
    IHost* programHost_;
    bool cancelClicked_ = false;
    ResponsiveHost host_;
    TInputGuard guard_;
    QPointer<QAbstractButton> cancel_;
    QObject context_;  // ends the connection to the cancel button with the action
    std::vector<std::pair<QPointer<QWidget>, bool>> disabled_;
};

}  // namespace

void RunResponsiveAction(Workspace& ws, const TResponsiveControls& controls,
                         const std::function<void()>& body,
                         const std::function<void(TActionEnd)>& report) {
    bool stopped = false;
    try {
        Scope scope(ws, controls);
        body();
        stopped = scope.Stopped();
    } catch (...) {
        report(TActionEnd::Failed);
        throw;
    }
    report(stopped ? TActionEnd::Stopped : TActionEnd::Finished);
}

QString ActionEndText(const QString& what, TActionEnd end, int64_t files, const QString& folder) {
    const char* how = end == TActionEnd::Failed    ? "mit Fehler beendet"
                      : end == TActionEnd::Stopped ? "abgebrochen"
                                                   : "fertig";
    return QString("%1 %2: %3 Dateien nach %4 geschrieben").arg(what, how).arg(files).arg(folder);
}

}  // namespace gw
