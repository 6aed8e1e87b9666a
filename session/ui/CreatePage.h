#pragma once
// CreateSheet: the configured paths (PathGroupBox; seven panels are clicked to choose a
// directory) and the export buttons (SaveGroupBox). The panels mirror ws.settings.paths: change the
// paths in the workspace, then call ShowPaths.
#include <QWidget>
#include <functional>

#include "ui/Controls.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace gw {

class Workspace;
struct TProjectPaths;

class CreatePage : public QWidget {
    Q_OBJECT
  public:
    explicit CreatePage(Workspace& ws);

    void ShowPaths(const TProjectPaths& paths);

    // The click handler of the seven path panels (tag 0 .. 6): the directory dialog, starting
    // in the program folder; on a choice the panel and its derived panels, the zoom level for
    // a graphics directory, the panel's folders, and the settings file at once. Cancelling
    // changes nothing.
    void GelImageButtonClick(const TPanel& panel);
    // Shows SelectDirectoryDialog starting in `start`; returns the chosen directory, or an
    // empty text when the user cancelled. Tests put a stand-in here.
    std::function<QString(const QString& start)> SelectDirectory;

    // The click handler of the three picture save buttons; the button's tag is the render
    // mode (0 all groups, 3 shadows, 6 effects).
    void SaveBitmapsButtonClick(const QPushButton& button);
    // The box's state is the export's alpha rule (every drawn pixel opaque).
    void AlphaCheckClick();
    // Buildings.txt through SaveDialog1: tag 0 the full form, else the short form.
    void SaveBuildingsButtonClick(const QPushButton& button);
    // BSH-Liste.txt into the configured block-list directory, without a dialog.
    void SaveBSHListClick();
    // The blocks of the item shown in the view, of all three groups, as the save buttons
    // write them.
    void SaveCurrentItemClick();
    // The blocks of the item shown in the view, of all three groups, as sprite sheets with
    // their frame lists (the merge page's button).
    void SaveCurrentItemSheetsClick();
    // Whether a picture export is running (the window answers meanwhile).
    bool Exporting() const { return exporting_; }

    Workspace& ws;

    QGroupBox* PathGroupBox;
    // Tags 0..6 in this order: the panels a click lets the user choose.
    TPanel* GelPfadPanelHigh;
    TPanel* GelPfadPanelMedium;
    TPanel* GelPfadPanelLow;
    TPanel* ElementsPfadPanel;
    TPanel* BGruppenPfadPanel;
    TPanel* ClutsPfadPanel;
    TPanel* BSHPfadPanel;
    // Derived from the graphics directories.
    TPanel* ShadowsPfadPanelH;
    TPanel* ShadowsPfadPanelM;
    TPanel* ShadowsPfadPanelL;
    TPanel* EffectsPfadPanelH;
    TPanel* EffectsPfadPanelM;
    TPanel* EffectsPfadPanelL;
    TPanel* AlphaPfadPanelH;
    TPanel* AlphaPfadPanelM;
    TPanel* AlphaPfadPanelL;

    QLabel* Zoom0Label;
    QLabel* Zoom1Label;
    QLabel* Zoom2Label;
    QLabel* ElementePfadLabel;
    QLabel* BGruppenPfadLabel;
    QLabel* ClutsPfadLabel;
    QLabel* BSHPfadLabel;
    QLabel* ShadowPfadLabel;
    QLabel* ShadowPfadLabel1;
    QLabel* ShadowPfadLabel2;
    QLabel* EffektPfadLabel;
    QLabel* EffektPfadLabel1;
    QLabel* EffektPfadLabel2;
    QLabel* AlphaPfadLabel1;
    QLabel* AlphaPfadLabel2;
    QLabel* AlphaPfadLabel3;

    QCheckBox* AutoCheck;   // corrects known block counts while a container is opened
    QCheckBox* AlphaCheck;  // exported pixels opaque
    // Exported pictures indexed: the colour table as palette, every pixel its index.
    QCheckBox* IndexedCheck;

    QGroupBox* SaveGroupBox;
    QPushButton* SaveAllBitmapsButton;   // tag 0
    QPushButton* SaveSBitmapsButton;     // tag 3
    QPushButton* SaveEBitmapsButton;     // tag 6
    QPushButton* SaveBuildingsButton;    // tag 0: full form
    QPushButton* SaveShBuildingsButton;  // tag 1: short form
    QPushButton* SaveBSHList;
    QPushButton* SaveCurrentItemButton;
    QPushButton* CancelExportButton;  // "Abbrechen": stops the export between two files
    QProgressBar* ProgressBar1;       // progress of the picture export
    QLabel* ExportStatusLabel;        // how many files went to which folder
    QPushButton* OpenExportFolderButton;
    QPushButton* WriteNewButton;
    QPushButton* DissectButton;
  signals:
    // The current colour table may have changed: the palette page shows it anew.
    void ColourTableChanged();
    // A line for the window's status bar (where a file went).
    void StatusMessage(const QString& text);
    // A graphics path panel chose zoom level `zoom` (activeZoom is set): the view checks
    // its radio button.
    void ZoomSelected(int zoom);

  private:
    // Runs an export that writes into `folder`: the window repaints and answers, input to it
    // is dropped, the export buttons are disabled and "Abbrechen" is enabled; at the end the
    // status line and the debug log say how many files went where.
    void RunExport(const QString& folder, const std::function<void()>& body);
    QString exportFolder_;
    bool exporting_ = false;
};

}  // namespace gw
