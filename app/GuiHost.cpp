#include "app/GuiHost.h"

#include <QCoreApplication>

#include "hexview/ui/HexDisplayForm.h"
#include "ui/ActionBoundary.h"
#include "ui/Controls.h"
#include "ui/MessageTranslator.h"

namespace gw {

void GuiHost::AddDebugLine(std::string_view line) {
    if (debugForm_)
        debugForm_->AddDebugText(LocalizeMessage(line));
}

void GuiHost::ShowMessage(std::string_view text) {
    ShowMessageBox(messageParent_, LocalizeMessage(text));
}

void GuiHost::ProcessEvents() {
    QCoreApplication::processEvents();
}

void GuiHost::SetProgressBar(ProgressBar bar, QProgressBar* widget) {
    bars_[static_cast<size_t>(bar)] = widget;
}

void GuiHost::SetProgress(ProgressBar bar, int position, int max) {
    QProgressBar* widget = bars_[static_cast<size_t>(bar)];
    if (!widget)
        return;
    // A progress bar repaints at once on every change of its value; with its updates off it
    // only asks for a paint, which the next run of the event loop makes.
    const bool later = progressPaintedByEvents_ && widget->updatesEnabled();
    if (later)
        widget->setUpdatesEnabled(false);
    if (max <= 0) {
        // A range of 0..0 would make Qt show a busy bar.
        widget->setRange(0, 1);
        widget->reset();
    } else {
        widget->setEnabled(true);
        widget->setRange(0, max);
        widget->setValue(std::clamp(position, 0, max));
    }
    if (later)
        widget->setUpdatesEnabled(true);
}

}  // namespace gw
