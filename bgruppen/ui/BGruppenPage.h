#pragma once
// BGruppenSheet: the population-group file. A page control with the five group tabs and the
// tabs of the other settings (BGruppenControl) holding the 43 grids, the memo for help texts,
// the click log and errors, and the buttons that read, save and reset. The grids show the
// core's string tables (ws.bgruppen.grids); every rule about cells and data is the core's, the
// handlers here only run the dialogs and show what the core wrote.
#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "bgruppen/BGruppenData.h"
#include "bgruppen/BGruppenGrids.h"
#include "bgruppen/ui/InputForm.h"

class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace gw {

class TGridView;
class Workspace;

class BGruppenPage : public QWidget {
    Q_OBJECT
  public:
    explicit BGruppenPage(Workspace& ws);
    // The main window's file dialog (made on first use) and the input dialog, which is created
    // after the window.
    void SetOpenDialog(std::function<QFileDialog&()> dialog) { openDialog_ = std::move(dialog); }
    void SetInputForm(TInputForm* form) { inputForm_ = form; }

    // Fills every grid from the original values (mode 1) or the working data (mode 0).
    // Runs when the main window is shown.
    void FillBGruppenGrids(int mode);

    // The grid with this tag, or nullptr.
    TGridView* GridByTag(int tag) const;
    // Shows the grids' cells and the memo lines as the core holds them now.
    void RefreshAllGrids();
    void ShowBGruppenMemo();

    // Shows where the working data came from and whether they hold unsaved edits.
    void ShowDataSetState();
    // Before the working data are replaced (closing the program, reading a file, the reset
    // button): with unsaved edits, asks whether to save them first. True when the caller may go
    // on: nothing unsaved, saved, or the user chose to discard them.
    bool ConfirmDiscard(const QString& what);

    Workspace& ws;

    QTabWidget* BGruppenControl;
    // In tab order: Pioniere, Siedler, Bürger, Kaufleute, Aristokraten, Div.Einstellungen,
    // Bedarfsgüter, Infrastrukturgüter.
    static constexpr int kTabCount = 8;
    QWidget* PioniereTab;
    QWidget* SiedlerTab;
    QWidget* BuergerTab;
    QWidget* KaufleuteTab;
    QWidget* AristokratenTab;
    QWidget* EinstellungenTab;
    QWidget* BedarfsTab;
    QWidget* InfrstrukturTab;
    // The scrolled area of each tab that holds its grids.
    std::array<QWidget*, kTabCount> tabContents{};

    // groupGrids[group][kind - 1]: PionierGrid1 .. AristokratenGrid7.
    std::array<std::array<TGridView*, kGroupGridKinds>, kGruppen> groupGrids{};
    TGridView* ErzGrid;
    TGridView* BaumaterialGrid;
    TGridView* WAffenGrid;
    TGridView* WissenGrid;
    TGridView* RohstoffGrid;
    TGridView* BaustufenGrid;
    TGridView* BedarfsGrid;
    TGridView* InfrastrukturGrid;

    QLabel* BGruppenSourceLabel;  // where the working data came from; "modified" after edits
    QPlainTextEdit* BGruppenMemo;
    QPushButton* ReadBGruppeButton;
    QPushButton* SaveBGruppeButton;      // tag 0: the working data
    QPushButton* SaveOrigBGruppeButton;  // tag 1: the original values
    QPushButton* ResetBGruppeButton;     // tag 1

  private:
    std::function<QFileDialog&()> openDialog_;
    QPointer<TInputForm> inputForm_;
    // The mouse-up handlers; each grid kind has its own, as the click rules differ by kind.
    void ErzGridMouseUp(TGridView* grid, int col, int row);            // tags 50 .. 55
    void PionierGrid1MouseUp(TGridView* grid, int col, int row);       // Grid1, Grid2
    void PionierGrid3MouseUp(TGridView* grid, int col, int row);       // Grid3
    void PionierGrid4MouseUp(TGridView* grid, int col, int row);       // Grid4
    void PionierGrid5MouseUp(TGridView* grid, int col, int row);       // Grid5 .. 7
    void BedarfsGridMouseUp(TGridView* grid, int col, int row);        // tag 40
    void InfrastrukturGridMouseUp(TGridView* grid, int col, int row);  // tag 41
    // What they share: the core decides, the dialog asks, the core stores.
    void GridMouseUp(TGridView* grid, int col, int row);
    // Sets the dialog up as the edit asks.
    void SetupInput(TInputForm& input, const TGridEdit& edit);

    void ReadBGruppeButtonClick();
    void SaveBGruppeButtonClick(QPushButton* button);
    void ResetBGruppeButtonClick();

    void BuildGroupTab(int group);
    void BuildSettingsTab();
    TGridView* MakeGrid(const TBGruppenGridLayout& layout);

    std::vector<TGridView*> grids_;       // all 43, in layout order
    std::vector<std::string> shownMemo_;  // the memo lines on screen
    bool shownModified_ = false;

  signals:
    // The working data changed between "as read or saved" and "with unsaved edits".
    void ModifiedChanged(bool modified);
};

}  // namespace gw
