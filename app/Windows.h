#pragma once
// The three windows of a run over one workspace, created in their order: the main window
// (whose creation runs the start-up), the hex display window and the value input dialog.
#include <QPointer>
#include <QRect>
#include <memory>
#include <string>

#include "app/MainForm.h"
#include "bgruppen/ui/InputForm.h"
#include "hexview/ui/HexDisplayForm.h"

class QAction;
class QObject;

namespace gw {

class GuiHost;
class TPanel;
class Workspace;

struct TWindows {
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;          // none when the start-up ended the program
    std::unique_ptr<TInputForm> inputForm;  // likewise
    QPointer<QAction> hexWindowAction;      // brings the hex window back (Ctrl+H)
};

// Creates TForm1 and, unless its start-up ends the program (form1->Terminated()), TForm2 and
// TInputForm, and connects them with the host and with each other.
TWindows CreateWindows(Workspace& ws, GuiHost& host, const std::string& programDir);

// Shows the main window and the hex display window: where the hex window was last, or at first
// start (or when that place lies on no screen any more) in the lower right corner of the screen.
void ShowWindows(TWindows& windows);

// An action that shows the hex window and brings it to the front; Ctrl+H, in both windows.
// Made once by CreateWindows (windows.hexWindowAction), for a menu or a button.
QAction* MakeHexWindowAction(TForm2& form2, QObject* parent);

// ObjectAdrPanel1Click: the click of a position, size, count or merge panel of the item view
// puts the panel's caption into the hex window's SearchEdit; nothing else happens.
void ObjectAdrPanel1Click(const TPanel& sender, TForm2& form2);
// Whether a panel of the item view is one of those (by its name).
bool IsAddressPanel(const QString& objectName);
// Makes every such panel of form1 clickable and connects it; returns how many there are.
int ConnectAddressPanels(TForm1& form1, TForm2& form2);

// A window's outer rectangle (its frame included) moved, and shrunk where it is larger, so that
// it lies wholly inside area.
QRect FitIntoArea(QRect frameRect, const QRect& area);

// Keeps the hex window's place in the settings and writes the settings file when it changed.
// A settings file that cannot be written is left as it is.
void RememberWindowPlaces(TWindows& windows, Workspace& ws);

}  // namespace gw
