#pragma once
// TForm1: the main window. Above the page control the open button, the container's path
// (PfadPanel) and the item table (AnlagenGrid); below it MainProgressBar. Each page of the
// page control (PageControl1) is a class of its own; its controls are members named as in the
// rest of the program and are also found by objectName.
//
// Behaviour goes into the page that owns the control: its constructor connects the control's
// signal to a handler method named after control and event (SavePalettesClick, ...), through
// ConnectAction or RunAction so that an error ends only that action. Pages reach the workspace
// and the other windows through `form` (form.ws, form.HexForm(), form.InputForm()).
#include <QMainWindow>
#include <QPointer>
#include <string>

#include "bgruppen/ui/InputForm.h"
#include "hexview/ui/HexDisplayForm.h"
#include "session/OpenContainer.h"
#include "session/Startup.h"
#include "ui/Controls.h"

class QAction;
class QFileDialog;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace gw {

class BGruppenPage;
class CreatePage;
class EffectsPage;
class GuiHost;
class MergePage;
class PalettePage;
class ShadowPage;
class TCompareForm;
class TGridView;
class TStringGridModel;
class ViewPage;
class Workspace;

class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    // Builds the window and runs FormCreate, the start-up sequence, for the program in
    // programDir (ending with the path separator).
    TForm1(Workspace& ws, GuiHost& host, std::string programDir = ExecutableDir(),
           QWidget* parent = nullptr);
    ~TForm1() override;

    // Whether FormCreate ended the program before the window is shown, and with which exit
    // code: 0 after a missing resource file, 1 after any other failed start-up step.
    bool Terminated() const { return terminated_; }
    int ExitCode() const { return exitCode_; }

    // The windows created after this one.
    void SetHexForm(TForm2* form) { hexForm_ = form; }
    TForm2* HexForm() const { return hexForm_; }
    void SetInputForm(TInputForm* form);
    TInputForm* InputForm() const { return inputForm_; }

    // The path panels show ws.settings.paths; call after a path changed.
    void ShowPaths();
    // Takes over what the core wrote into the four grids.
    void RefreshGrids();

    // OpenButtonClick: asks for the container with OpenDialog1 and opens it; cancelling
    // changes nothing.
    void OpenButtonClick();
    // The open command for a chosen file: PfadPanel, the open itself (OpenContainer with the
    // AutoCheck box's state) inside the action boundary, and the grids and the palette page
    // showing what it built, also when it ended with an error. While it runs, the window
    // repaints but takes no clicks or keys. Returns whether the file was opened without an
    // error.
    bool OpenContainerFile(const QString& fileName);
    bool Opening() const { return opening_; }
    // Writes Gildwerk's sample container into SampleFolder and opens it.
    void OpenSampleClick();
    // Where OpenSampleClick writes the sample (the user's program-data folder; tests set
    // their own).
    QString SampleFolder;

    const std::string& ProgramDir() const { return programDir_; }
    // Where the directory dialog of the path panels starts.
    QString SelectDirectoryStart() const { return ToQ(programDir_); }

    Workspace& ws;
    GuiHost& host;

    QPushButton* OpenButton;
    QPushButton* SampleButton;  // "Open sample container", beside the open button
    // The container's open dialog (objectName OpenDialog1), made on first use: a file dialog
    // lists and watches its folder from its creation on, which in a large folder took the
    // time of the event loop while a container was opened.
    QFileDialog& OpenDialog();
    TPanel* PfadPanel;
    TStringGridModel* AnlagenGridModel;  // over ws.container.AnlagenGrid
    TGridView* AnlagenGrid;              // tag 0
    QSplitter* MainSplitter;             // item table above, pages below
    QTabWidget* PageControl1;
    PalettePage* PaletteSheet;
    ViewPage* ViewSheet;
    MergePage* TabSheet13;
    EffectsPage* EffectsSheet;
    ShadowPage* ShadowSheet;
    CreatePage* CreateSheet;
    BGruppenPage* BGruppenSheet;
    QProgressBar* MainProgressBar;

    // The menu bar: the window's commands with their shortcuts.
    QMenu* FileMenu;
    QMenu* ExportMenu;
    QMenu* WindowMenu;  // the other windows; their "show" actions are added here
    QAction* OpenAction;
    QAction* SampleAction;

  signals:
    // The window was closed: the program ends.
    void Closed();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void FormCreate();
    void FormShow();
    void FormClose();
    void SetCaptions();      // step 10
    void SetDetailLabels();  // step 12
    void Terminate(int exitCode);
    void CreateMenus();

    std::string programDir_;
    QPointer<TForm2> hexForm_;
    QPointer<TInputForm> inputForm_;
    QPointer<TCompareForm> compareForm_;
    QFileDialog* openDialog_ = nullptr;
    bool terminated_ = false;
    bool opening_ = false;
    int exitCode_ = 0;
};

}  // namespace gw
