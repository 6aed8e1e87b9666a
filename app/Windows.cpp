#include "app/Windows.h"

#include <QGuiApplication>
#include <QScreen>

#include "app/GuiHost.h"

namespace gw {

TWindows CreateWindows(Workspace& ws, GuiHost& host, const std::string& programDir) {
    TWindows w;
    w.form1 = std::make_unique<TForm1>(ws, host, programDir);
    if (w.form1->Terminated())
        return w;
    w.form2 = std::make_unique<TForm2>(ws);
    host.SetDebugForm(w.form2.get());
    w.form1->SetHexForm(w.form2.get());
    w.inputForm = std::make_unique<TInputForm>(ws, w.form1.get());
    w.form1->SetInputForm(w.inputForm.get());
    return w;
}

void ShowWindows(TWindows& w) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w.form1->move(area.topLeft());
        // The hex window goes to the lower right, over the main window's corner if need be.
        const QSize size = w.form2->size().boundedTo(area.size());
        w.form2->move(area.right() - size.width() + 1, area.bottom() - size.height() + 1);
    }
    w.form1->show();
    if (w.form2)
        w.form2->show();
}

}  // namespace gw
