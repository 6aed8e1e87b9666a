#pragma once
// The three windows of a run over one workspace, created in their order: the main window
// (whose creation runs the start-up), the hex display window and the value input dialog.
#include <memory>
#include <string>

#include "app/MainForm.h"
#include "bgruppen/ui/InputForm.h"
#include "hexview/ui/HexDisplayForm.h"

namespace gw {

class GuiHost;
class Workspace;

struct TWindows {
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;          // none when the start-up ended the program
    std::unique_ptr<TInputForm> inputForm;  // likewise
};

// Creates TForm1 and, unless its start-up ends the program (form1->Terminated()), TForm2 and
// TInputForm, and connects them with the host.
TWindows CreateWindows(Workspace& ws, GuiHost& host, const std::string& programDir);

// Shows the main window and the hex display window beside it.
void ShowWindows(TWindows& windows);

}  // namespace gw
