/*
 * Builds the page where the user picks directories and starts exports, and runs these actions on
 * the shared Workspace. A picked directory goes by the panel's tag into the settings, then to the
 * captions, the disk and the settings file. Picture exports pass through RunExport, which hands
 * the work to RunResponsiveAction and reports the number of files written; the text reports are
 * written directly. Exports and reports do nothing while containerBusy is set, and no second
 * picture export starts while exporting_ is set.
 */
#include "session/ui/CreatePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "bgruppen/BGruppenState.h"
#include "core/ContainerState.h"
#include "core/ItemRecord.h"
#include "core/Primitives.h"
#include "core/Settings.h"
#include "graphics/BlockRender.h"
#include "graphics/GraphicsContext.h"
#include "graphics/GraphicsState.h"
#include "graphics/ui/PalettePage.h"
#include "itemview/ui/ViewPage.h"
#include "session/OutputFolders.h"
#include "session/Reports.h"
#include "session/Workspace.h"
#include "ui/ActionBoundary.h"
#include "ui/ResponsiveAction.h"

namespace gw {

namespace {

// Made without a parent: adding the panel to the grid of PathGroupBox gives it one, which then
// owns it. It widens with its column but keeps its height.
TPanel* PathPanel(const QString& name) {
    auto* panel = new TPanel(name, nullptr, 260);
    panel->SetAlignment(Qt::AlignLeft);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return panel;
}

// The tag carries what a shared click handler needs to tell its buttons apart: the render mode for
// the bitmap buttons, the form for the building reports. Buttons whose handler does not read it
// get 0.
QPushButton* Button(const QString& name, int tag) {
    auto* b = new QPushButton;
    b->setObjectName(name);
    SetTag(b, tag);
    return b;
}

// The export lays the preview cells out anew for every item it writes, without drawing into
// them. The view keeps showing the previews of its own item: their places and count are put
// back when the export ends.
class KeepPreviewLayout {
  public:
    // Has to be constructed before the export starts, or it would save the export's own layout. It
    // keeps left, top and visible of each cell; other changes to a cell are not undone. The render
    // state is held by reference and must outlive this object.
    explicit KeepPreviewLayout(TRenderState& render)
        : render_(render), shownBlockCount_(render.shownBlockCount) {
        for (size_t i = 0; i < kPreviewCellCount; ++i)
            places_[i] = {render.previewCells[i].left, render.previewCells[i].top,
                          render.previewCells[i].visible};
    }
    // Runs on each way out of the caller's scope, so the layout also comes back when an export
    // throws.
    ~KeepPreviewLayout() {
        for (size_t i = 0; i < kPreviewCellCount; ++i) {
            TPreviewCell& cell = render_.previewCells[i];
            cell.left = places_[i].left;
            cell.top = places_[i].top;
            cell.visible = places_[i].visible;
        }
        render_.shownBlockCount = shownBlockCount_;
    }
    // A copy would put the layout back a second time at the end of its own life.
    KeepPreviewLayout(const KeepPreviewLayout&) = delete;
    KeepPreviewLayout& operator=(const KeepPreviewLayout&) = delete;

  private:
    struct Place {
        int left = 0;
        int top = 0;
        bool visible = false;
    };
    TRenderState& render_;
    int32_t shownBlockCount_;
    std::array<Place, kPreviewCellCount> places_{};
};

// Waits for the user. Cancelling or selecting nothing gives an empty string, which
// GelImageButtonClick takes as "change nothing".
QString ChooseDirectory(QWidget* parent, const QString& start) {
    QFileDialog dialog(parent);
    dialog.setObjectName("SelectDirectoryDialog");
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setDirectory(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

}  // namespace

// Creates the widgets, lays them out and connects their signals last. The widget members are
// filled through the two row tables, so nothing may use a path panel before its loop has run.
CreatePage::CreatePage(Workspace& workspace) : QWidget(nullptr), ws(workspace) {
    setObjectName("CreateSheet");

    PathGroupBox = new QGroupBox;
    PathGroupBox->setObjectName("PathGroupBox");
    auto* grid = new QGridLayout(PathGroupBox);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    // One row per resolution: graphics, shadows, effects and alpha directory.
    struct ResolutionRow {
        // Addresses of the page's own member pointers, so that one loop can create each widget and
        // store it in its member.
        QLabel** label;
        const char* labelName;
        TPanel** gfx;
        const char* gfxName;
        QLabel** shadowLabel;
        const char* shadowLabelName;
        TPanel** shadows;
        QLabel** effectLabel;
        const char* effectLabelName;
        TPanel** effects;
        QLabel** alphaLabel;
        const char* alphaLabelName;
        TPanel** alpha;
        char letter;
    };
    const ResolutionRow rows[3] = {
        {&Zoom0Label, "Zoom0Label", &GelPfadPanelHigh, "GelPfadPanelHigh", &ShadowPfadLabel,
         "ShadowPfadLabel", &ShadowsPfadPanelH, &EffektPfadLabel, "EffektPfadLabel",
         &EffectsPfadPanelH, &AlphaPfadLabel1, "AlphaPfadLabel1", &AlphaPfadPanelH, 'H'},
        {&Zoom1Label, "Zoom1Label", &GelPfadPanelMedium, "GelPfadPanelMedium", &ShadowPfadLabel1,
         "ShadowPfadLabel1", &ShadowsPfadPanelM, &EffektPfadLabel1, "EffektPfadLabel1",
         &EffectsPfadPanelM, &AlphaPfadLabel2, "AlphaPfadLabel2", &AlphaPfadPanelM, 'M'},
        {&Zoom2Label, "Zoom2Label", &GelPfadPanelLow, "GelPfadPanelLow", &ShadowPfadLabel2,
         "ShadowPfadLabel2", &ShadowsPfadPanelL, &EffektPfadLabel2, "EffektPfadLabel2",
         &EffectsPfadPanelL, &AlphaPfadLabel3, "AlphaPfadLabel3", &AlphaPfadPanelL, 'L'},
    };
    // The next free grid row. Each resolution takes three rows, so they start at 0, 3 and 6, and
    // the four single paths follow in rows 9 to 12.
    int r = 0;
    for (const ResolutionRow& row : rows) {
        // The letter completes three object names: H gives ShadowsPfadPanelH, EffectsPfadPanelH
        // and AlphaPfadPanelH.
        const QString g(row.letter);
        *row.label = MakeLabel(row.labelName, "", nullptr);
        *row.gfx = PathPanel(row.gfxName);
        *row.shadowLabel = MakeLabel(row.shadowLabelName, "", nullptr);
        *row.shadows = PathPanel("ShadowsPfadPanel" + g);
        *row.effectLabel = MakeLabel(row.effectLabelName, "", nullptr);
        *row.effects = PathPanel("EffectsPfadPanel" + g);
        *row.alphaLabel = MakeLabel(row.alphaLabelName, "", nullptr);
        *row.alpha = PathPanel("AlphaPfadPanel" + g);
        grid->addWidget(*row.label, r, 0);
        grid->addWidget(*row.gfx, r, 1, 1, 3);
        grid->addWidget(*row.shadowLabel, r + 1, 0, Qt::AlignRight);
        grid->addWidget(*row.shadows, r + 1, 1);
        grid->addWidget(*row.effectLabel, r + 1, 2, Qt::AlignRight);
        grid->addWidget(*row.effects, r + 1, 3);
        grid->addWidget(*row.alphaLabel, r + 2, 0, Qt::AlignRight);
        grid->addWidget(*row.alpha, r + 2, 1);
        r += 3;
    }
    struct SingleRow {
        QLabel** label;
        const char* labelName;
        TPanel** panel;
        const char* panelName;
    };
    const SingleRow singles[4] = {
        {&ElementePfadLabel, "ElementePfadLabel", &ElementsPfadPanel, "ElementsPfadPanel"},
        {&BGruppenPfadLabel, "BGruppenPfadLabel", &BGruppenPfadPanel, "BGruppenPfadPanel"},
        {&ClutsPfadLabel, "ClutsPfadLabel", &ClutsPfadPanel, "ClutsPfadPanel"},
        {&BSHPfadLabel, "BSHPfadLabel", &BSHPfadPanel, "BSHPfadPanel"},
    };
    for (const SingleRow& row : singles) {
        *row.label = MakeLabel(row.labelName, "", nullptr);
        *row.panel = PathPanel(row.panelName);
        grid->addWidget(*row.label, r, 0);
        grid->addWidget(*row.panel, r, 1, 1, 3);
        ++r;
    }
    // Columns 1 and 3 hold the panels and share the spare width equally; the label columns get
    // none of it.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The order of this list fixes the tags that SetPanelPath and PanelFolders switch on: 0 to 2
    // are the graphics directories by zoom level, then come elements, bgruppen, cluts and bsh as 3
    // to 6. A panel moved in the list would store its directory under another path.
    int tag = 0;
    for (TPanel* p : {GelPfadPanelHigh, GelPfadPanelMedium, GelPfadPanelLow, ElementsPfadPanel,
                      BGruppenPfadPanel, ClutsPfadPanel, BSHPfadPanel}) {
        SetTag(p, tag++);
        p->SetClickable(true);
        // p is captured by value, since the loop variable is gone when the click comes.
        connect(p, &TPanel::clicked, this,
                [this, p] { RunAction(this, [this, p] { GelImageButtonClick(*p); }); });
    }
    // Kept as a replaceable function: GelImageButtonClick calls whatever is set here and does
    // nothing when it is empty.
    SelectDirectory = [this](const QString& start) { return ChooseDirectory(this, start); };

    AutoCheck = new QCheckBox;
    AutoCheck->setObjectName("AutoCheck");
    // The same default as autoCheck in TOpenOptions.
    AutoCheck->setChecked(true);

    SaveGroupBox = new QGroupBox;
    SaveGroupBox->setObjectName("SaveGroupBox");
    // The tags of these three are render modes: SaveBitmapsButtonClick passes them on unchanged as
    // its mode.
    SaveAllBitmapsButton = Button("SaveAllBitmapsButton", 0);
    SaveSBitmapsButton = Button("SaveSBitmapsButton", 3);
    SaveEBitmapsButton = Button("SaveEBitmapsButton", 6);
    SaveBuildingsButton = Button("SaveBuildingsButton", 0);
    // SaveBuildingsButtonClick takes any tag but 0 as the short form.
    SaveShBuildingsButton = Button("SaveShBuildingsButton", 1);
    SaveShBuildingsButton->setToolTip("Warnung: Viel Zeit und Speicherplatz benötigt");
    SaveBSHList = Button("SaveBSHList", 0);
    SaveBSHList->setText("BSH-Liste speichern (BSH-Liste.txt)");
    AlphaCheck = new QCheckBox;
    AlphaCheck->setObjectName("AlphaCheck");
    IndexedCheck = new QCheckBox("Indizierte PNG (Farbtabelle als Palette)");
    IndexedCheck->setObjectName("IndexedCheck");
    IndexedCheck->setToolTip(
        "Jedes Pixel behält seinen Palettenindex; der Transparenzindex ist durchsichtig.\n"
        "Halbtransparente Pixel stehen zusätzlich in NAME_alpha.png.");
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName("ProgressBar1");
    // Qt shows a range of 0 to 0 as a busy bar, so the idle bar gets 0 to 1, and reset leaves it
    // without progress.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->reset();
    SaveCurrentItemButton = Button("SaveCurrentItemButton", 0);
    SaveCurrentItemButton->setText("Nur das aktuelle Objekt exportieren");
    SaveCurrentItemButton->setToolTip(
        "Schreibt die Bilder des in der Ansicht gezeigten Objekts (alle drei Gruppen)");
    CancelExportButton = Button("CancelExportButton", 0);
    CancelExportButton->setText("Abbrechen");
    CancelExportButton->setToolTip(
        "Hält den Export nach der nächsten Datei an; die "
        "geschriebenen Dateien bleiben");
    // There is nothing to cancel until RunExport hands this button to RunResponsiveAction.
    CancelExportButton->setEnabled(false);
    ExportStatusLabel = MakeLabel("ExportStatusLabel", "", nullptr);
    // The closing text is built with the folder's path, which can be long, so the label wraps and
    // its text can be selected for copying.
    ExportStatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ExportStatusLabel->setWordWrap(true);
    OpenExportFolderButton = Button("OpenExportFolderButton", 0);
    OpenExportFolderButton->setText("Ordner öffnen");
    // Hidden until the first export has ended, because there is no folder to open before that.
    OpenExportFolderButton->setVisible(false);
    auto* save = new QGridLayout(SaveGroupBox);
    save->addWidget(SaveAllBitmapsButton, 0, 0);
    save->addWidget(SaveSBitmapsButton, 0, 1);
    save->addWidget(SaveEBitmapsButton, 0, 2);
    save->addWidget(SaveCurrentItemButton, 0, 3);
    save->addWidget(AlphaCheck, 1, 0, 1, 2);
    save->addWidget(IndexedCheck, 1, 2, 1, 2);
    save->addWidget(ProgressBar1, 2, 0, 1, 3);
    save->addWidget(CancelExportButton, 2, 3);
    save->addWidget(ExportStatusLabel, 3, 0, 1, 3);
    save->addWidget(OpenExportFolderButton, 3, 3);
    save->addWidget(SaveBuildingsButton, 4, 0);
    save->addWidget(SaveShBuildingsButton, 4, 1);
    save->addWidget(SaveBSHList, 4, 2);

    // No behaviour is defined for these two yet; they stay visible but disabled.
    WriteNewButton = Button("WriteNewButton", 0);
    DissectButton = Button("DissectButton", 0);
    WriteNewButton->setEnabled(false);
    DissectButton->setEnabled(false);
    auto* tools = new QHBoxLayout;
    tools->addWidget(WriteNewButton);
    tools->addWidget(DissectButton);
    tools->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PathGroupBox);
    layout->addWidget(AutoCheck);
    layout->addWidget(SaveGroupBox);
    layout->addLayout(tools);
    layout->addStretch();

    for (QPushButton* b : {SaveAllBitmapsButton, SaveSBitmapsButton, SaveEBitmapsButton})
        connect(b, &QPushButton::clicked, this,
                [this, b] { RunAction(this, [this, b] { SaveBitmapsButtonClick(*b); }); });
    // Set before the signal is connected, so that taking over the stored value does not run the
    // handler. The same holds for IndexedCheck below.
    AlphaCheck->setChecked(ws.graphics.render.alphaCheck);
    ConnectAction(AlphaCheck, &QCheckBox::toggled, this, [this] { AlphaCheckClick(); });
    IndexedCheck->setChecked(ws.graphics.render.exportIndexed);
    ConnectAction(IndexedCheck, &QCheckBox::toggled, this,
                  [this] { ws.graphics.render.exportIndexed = IndexedCheck->isChecked(); });
    for (QPushButton* b : {SaveBuildingsButton, SaveShBuildingsButton})
        connect(b, &QPushButton::clicked, this,
                [this, b] { RunAction(this, [this, b] { SaveBuildingsButtonClick(*b); }); });
    connect(SaveBSHList, &QPushButton::clicked, this,
            [this] { RunAction(this, [this] { SaveBSHListClick(); }); });
    connect(SaveCurrentItemButton, &QPushButton::clicked, this,
            [this] { RunAction(this, [this] { SaveCurrentItemClick(); }); });
    // exportFolder_ is read at the click, not here, so the button opens the folder of the latest
    // export.
    connect(OpenExportFolderButton, &QPushButton::clicked, this, [this] {
        if (!exportFolder_.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(exportFolder_));
    });
}

// Asks for a directory and stores it under the panel's tag. The settings file is written last,
// when the paths already hold the new choice; a cancelled dialog leaves everything as it was.
void CreatePage::GelImageButtonClick(const TPanel& panel) {
    const int t = Tag(&panel);
    if (t < 0 || t > 6 || !SelectDirectory)
        return;
    const QString chosen = SelectDirectory(ToQ(ws.settings.programDir));
    if (chosen.isEmpty())
        return;
    const std::string d = ToUtf8(QDir::toNativeSeparators(chosen));
    const int zoom = SetPanelPath(ws.settings.paths, t, d);
    ShowPaths(ws.settings.paths);
    // Only a graphics directory selects a zoom level: a choice for tag 1 makes zoom 1 active.
    // activeZoom is set before the signal, so receivers already read the new level.
    if (zoom >= 0) {
        ws.graphics.activeZoom = zoom;
        emit ZoomSelected(zoom);
    }
    CreatePanelFolders(t, d);
    WriteSettings(ws.settings, true);
}

// Lets one picture export run at a time. If one is running or the container is busy, it returns
// without calling body and without telling the caller. The folder is for the status text and the
// open button; it does not steer where body writes.
void CreatePage::RunExport(const QString& folder, const std::function<void()>& body) {
    if (exporting_ || ws.container.containerBusy)
        return;
    exporting_ = true;
    exportFolder_ = folder;
    // The counter is treated as a running total, so this export's share is a difference: 120
    // before and 150 after are reported as 30 files.
    const int64_t before = ws.graphics.render.filesWritten;
    ExportStatusLabel->setText("Export läuft …");
    // This is what clears exporting_, so later exports depend on it being called however the run
    // ends. It captures locals by reference and must not be kept beyond this call.
    auto report = [&](TActionEnd end) {
        exporting_ = false;
        const int64_t files = ws.graphics.render.filesWritten - before;
        const QString where = QDir::toNativeSeparators(folder);
        const QString text = ActionEndText("Export", end, files, where);
        ExportStatusLabel->setText(text);
        OpenExportFolderButton->setVisible(true);
        emit StatusMessage(text);
        ws.Host().AddDebugLine(ToUtf8(text));
    };
    RunResponsiveAction(ws,
                        {CancelExportButton,
                         {SaveAllBitmapsButton, SaveSBitmapsButton, SaveEBitmapsButton,
                          SaveCurrentItemButton, OpenExportFolderButton}},
                        body, report);
}

void CreatePage::SaveCurrentItemSheetsClick() {
    // A click while an export runs must not change what that export writes.
    if (exporting_ || ws.container.containerBusy)
        return;
    // Sheets for this one export; the save buttons keep writing one file per block.
    struct TSheets {
        // The destructor clears the flag on each way out, an exception included; left set, it
        // would turn later exports into sheets as well.
        bool& flag;
        ~TSheets() { flag = false; }
    } sheets{ws.graphics.render.exportSheet};
    ws.graphics.render.exportSheet = true;
    SaveCurrentItemClick();
}

void CreatePage::SaveCurrentItemClick() {
    const TItemRecord* item = ws.container.currentItem;
    if (!item || ws.container.containerBusy)
        return;
    // The id is copied because it is needed through the whole run: each ExportItemBitmaps call
    // takes it, and it selects the item again afterwards.
    const int32_t id = item->entry.id;
    // All three groups are written, so all their folders are made. One that cannot be created
    // throws here, before any picture is written.
    CreateExportFolders(ws.settings, ws.graphics.activeZoom, true, true, true);
    KeepPreviewLayout keep(ws.graphics.render);
    try {
        // The status text and the open button get the folder of the normal pictures, although
        // shadows and effects have folders of their own.
        RunExport(ToQ(PathToUtf8(OutputDirectory(ws.ForGraphics(), kRenderNormal))), [&] {
            // Made here, so that it reaches the export's host.
            const TGraphicsContext gx = ws.ForGraphics();
            // A cancel is looked for before each group: one requested during the shadows skips the
            // effects.
            for (int mode : {kRenderNormal, kRenderShadow, kRenderEffects}) {
                if (gx.Host().CancelRequested())
                    break;
                ExportItemBitmaps(gx, id, mode);
            }
        });
    } catch (...) {
        // The same two steps as after a normal end, done before the error goes on to the caller,
        // so that the view is again on the user's item.
        SelectItemById(ws.container, id);
        emit ColourTableChanged();
        throw;
    }
    SelectItemById(ws.container, id);
    emit ColourTableChanged();
}

void CreatePage::SaveBuildingsButtonClick(const QPushButton& button) {
    if (ws.container.containerBusy)
        return;
    const bool shortForm = Tag(&button) != 0;
    QFileDialog dialog(this);
    dialog.setObjectName("SaveDialog1");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter("Textfiles (*.txt)");
    // A name typed without an extension gets this one: Liste becomes Liste.txt.
    dialog.setDefaultSuffix("txt");
    // The & marks the shortcut letter in a button's text; a window title would show it as a
    // character.
    dialog.setWindowTitle(button.text().remove('&'));
    dialog.setDirectory(ToQ(ws.settings.paths.bsh));
    dialog.selectFile(kBuildingsFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().first();
    WriteFileAtomically(PathFromUtf8(ToUtf8(file)),
                        BuildingsReportText(ws.container.AnlagenGrid, shortForm));
    emit StatusMessage(QDir::toNativeSeparators(file));
}

// Asks for no file name, unlike the buildings report: each save goes to BshListPath. The busy
// check also covers the time before the first open, as InitWorkspace leaves the flag set.
void CreatePage::SaveBSHListClick() {
    if (ws.container.containerBusy)
        return;
    const std::filesystem::path file = BshListPath(ws.settings);
    WriteFileAtomically(file, BshListText(ws.graphics.BshList));
    emit StatusMessage(QDir::toNativeSeparators(ToQ(PathToUtf8(file))));
}

void CreatePage::SaveBitmapsButtonClick(const QPushButton& button) {
    if (exporting_ || ws.container.containerBusy)
        return;
    // The mode decides which folders are made: the normal mode gets the graphics, shadow and
    // effect folders, the shadow mode just the shadow folder, and the effect mode just the effect
    // folder.
    const int mode = Tag(&button);
    // Every missing folder on the way is created first; a failure names the folder.
    CreateExportFolders(ws.settings, ws.graphics.activeZoom, mode == kRenderNormal,
                        mode == kRenderNormal || mode == kRenderShadow, mode != kRenderShadow);
    KeepPreviewLayout keep(ws.graphics.render);
    // After the export the last exported item's table is current, also when an error
    // stopped it.
    try {
        // The gw:: in the body is needed: inside this class the plain name would find this method
        // instead of the free function that exports.
        RunExport(ToQ(PathToUtf8(OutputDirectory(ws.ForGraphics(), mode))),
                  [&] { gw::SaveBitmapsButtonClick(ws.ForGraphics(), mode); });
    } catch (...) {
        emit ColourTableChanged();
        throw;
    }
    emit ColourTableChanged();
}

// Only stores the choice in the render state; nothing is drawn or exported by the click itself.
void CreatePage::AlphaCheckClick() {
    ws.graphics.render.alphaCheck = AlphaCheck->isChecked();
}

void CreatePage::ShowPaths(const TProjectPaths& p) {
    auto show = [](TPanel* panel, const std::string& path) {
        // The tooltip is read back from the panel, so both show the same text.
        panel->SetCaption(path);
        panel->setToolTip(panel->Caption());
    };
    // The seven panels a click changes say so.
    auto showClickable = [](TPanel* panel, const std::string& path) {
        panel->SetCaption(path);
        panel->setToolTip(panel->Caption() + "\n(zum Ändern anklicken)");
    };
    showClickable(GelPfadPanelHigh, p.gelaende[0]);
    showClickable(GelPfadPanelMedium, p.gelaende[1]);
    showClickable(GelPfadPanelLow, p.gelaende[2]);
    showClickable(ElementsPfadPanel, p.elements);
    showClickable(BGruppenPfadPanel, p.bgruppen);
    showClickable(ClutsPfadPanel, p.cluts);
    showClickable(BSHPfadPanel, p.bsh);
    // Positions 0, 1 and 2 are the zoom levels, as in gelaende, so H, M and L must stay in this
    // order. These nine paths follow from the graphics directories, and their panels get no hint
    // to click.
    const std::array<TPanel*, 3> shadows{ShadowsPfadPanelH, ShadowsPfadPanelM, ShadowsPfadPanelL};
    const std::array<TPanel*, 3> effects{EffectsPfadPanelH, EffectsPfadPanelM, EffectsPfadPanelL};
    const std::array<TPanel*, 3> alpha{AlphaPfadPanelH, AlphaPfadPanelM, AlphaPfadPanelL};
    for (size_t i = 0; i < 3; ++i) {
        show(shadows[i], p.shadows[i]);
        show(effects[i], p.effects[i]);
        show(alpha[i], p.alpha[i]);
    }
}

}  // namespace gw
