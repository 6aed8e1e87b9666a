#include "app/Windows.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "app/GuiHost.h"
#include "core/Errors.h"
#include "core/ItemWriter.h"
#include "core/Settings.h"
#include "graphics/ui/PalettePage.h"
#include "session/Workspace.h"
#include "ui/Controls.h"

namespace gw {

namespace {

// The frame around a window's inside. Known once the window manager has framed it; before that
// a generous estimate, so that a first placement leaves room for a title bar.
QMargins FrameMargins(const QWidget& w) {
    const QRect frame = w.frameGeometry();
    const QRect inner = w.geometry();
    if (frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(),
                frame.right() - inner.right(), frame.bottom() - inner.bottom()};
    const int border = std::max(w.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth), 8);
    const int title = std::max(w.style()->pixelMetric(QStyle::PM_TitleBarHeight), 32);
    return {border, title + border, border, border};
}

// Moves and sizes the window so that its frame is frameRect.
void SetFrameRect(QWidget& w, const QRect& frameRect) {
    const QMargins m = FrameMargins(w);
    w.resize(frameRect.size().shrunkBy(m));
    w.move(frameRect.topLeft());
}

QRect FrameRectOf(const QWidget& w) {
    return QRect(w.pos(), w.size().grownBy(FrameMargins(w)));
}

// The screen's free area that holds the point, if any.
const QScreen* ScreenAt(const QPoint& p) {
    for (const QScreen* s : QGuiApplication::screens())
        if (s->availableGeometry().contains(p))
            return s;
    return nullptr;
}

// Where the hex window goes: its remembered place if its title bar lies on a screen, else the
// lower right corner of the primary screen; in both cases wholly on that screen.
void PlaceHexWindow(TForm2& form2, const std::optional<TWindowPlace>& saved) {
    if (saved) {
        const QRect inner(saved->x, saved->y, saved->width, saved->height);
        const QRect frame(inner.topLeft(), inner.size().grownBy(FrameMargins(form2)));
        if (const QScreen* s = ScreenAt(QPoint(frame.center().x(), frame.top() + 8))) {
            SetFrameRect(form2, FitIntoArea(frame, s->availableGeometry()));
            return;
        }
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = FrameRectOf(form2);
    frame.moveBottomRight(area.bottomRight());
    SetFrameRect(form2, FitIntoArea(frame, area));
}

}  // namespace

QRect FitIntoArea(QRect frameRect, const QRect& area) {
    frameRect.setWidth(std::min(frameRect.width(), area.width()));
    frameRect.setHeight(std::min(frameRect.height(), area.height()));
    frameRect.moveLeft(
        std::clamp(frameRect.left(), area.left(), area.right() - frameRect.width() + 1));
    frameRect.moveTop(
        std::clamp(frameRect.top(), area.top(), area.bottom() - frameRect.height() + 1));
    return frameRect;
}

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

    TForm1& form1 = *w.form1;
    TForm2& form2 = *w.form2;
    QObject::connect(&form2, &TForm2::ColourTableChanged, form1.PaletteSheet,
                     &PalettePage::UpdatePalettePage);
    ConnectAddressPanels(form1, form2);
    // The test file goes into the program folder as "Test-" + ID + ".dat".
    form2.testSaveItem = [&ws, &form2] {
        TestSaveItem(ws.files, ws.container, ws.Host(),
                     TestSaveFileName(ws.settings.programDir, form2.TestItem->value()));
    };
    w.hexWindowAction = MakeHexWindowAction(form2, &form1);
    form1.addAction(w.hexWindowAction);
    form1.WindowMenu->addSeparator();
    form1.WindowMenu->addAction(w.hexWindowAction);
    return w;
}

void ShowWindows(TWindows& w) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        w.form1->move(screen->availableGeometry().topLeft());
    w.form1->show();
    if (!w.form2)
        return;
    Workspace& ws = w.form2->ws;
    const bool firstPlacement = !ws.settings.hexWindow;
    PlaceHexWindow(*w.form2, ws.settings.hexWindow);
    w.form2->show();
    if (firstPlacement) {
        // The real frame is known only once the window manager has framed the window; if it is
        // larger than estimated, the window is moved (and shrunk) onto the screen once more.
        QTimer::singleShot(500, w.form2.get(), [form2 = w.form2.get()] {
            const QScreen* screen = form2->screen();
            if (!screen)
                return;
            const QRect frame = form2->frameGeometry();
            const QRect fitted = FitIntoArea(frame, screen->availableGeometry());
            if (fitted != frame)
                SetFrameRect(*form2, fitted);
        });
    }
}

QAction* MakeHexWindowAction(TForm2& form2, QObject* parent) {
    auto* action = new QAction("Hex-Fenster", parent);
    action->setObjectName("HexWindowAction");
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    action->setShortcutContext(Qt::ApplicationShortcut);
    action->setToolTip("Hex-Anzeige, Suche und Protokoll zeigen (Strg+H)");
    QObject::connect(action, &QAction::triggered, &form2, [f = &form2] {
        f->setWindowState(f->windowState() & ~Qt::WindowMinimized);
        f->show();
        f->raise();
        f->activateWindow();
    });
    return action;
}

void ObjectAdrPanel1Click(const TPanel& sender, TForm2& form2) {
    form2.SetHexAddress(sender.Caption());
}

bool IsAddressPanel(const QString& objectName) {
    static const QRegularExpression names(
        "^(ObjectAdrPanel|StrucPanel|ZoomPanel|MergeNumPanel|MergeXPanel|MergeYPanel|"
        "MergeNamePanel|SizeX|SizeY)[0-9A-Za-z_]*$");
    return names.match(objectName).hasMatch();
}

int ConnectAddressPanels(TForm1& form1, TForm2& form2) {
    int n = 0;
    for (TPanel* panel : form1.findChildren<TPanel*>()) {
        if (!IsAddressPanel(panel->objectName()))
            continue;
        panel->SetClickable(true);
        QObject::connect(panel, &TPanel::clicked, &form2,
                         [panel, f = &form2] { ObjectAdrPanel1Click(*panel, *f); });
        ++n;
    }
    return n;
}

void RememberWindowPlaces(TWindows& w, Workspace& ws) {
    if (!w.form2)
        return;
    const TForm2& f = *w.form2;
    const TWindowPlace place{f.x(), f.y(), f.width(), f.height()};
    if (ws.settings.hexWindow == place)
        return;
    ws.settings.hexWindow = place;
    try {
        WriteSettings(ws.settings, true);
    } catch (const GildwerkError&) {
        // The place is a convenience; a settings file that cannot be written stays as it was.
    }
}

}  // namespace gw
