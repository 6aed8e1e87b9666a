#include "app/MainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "app/Captions.h"
#include "app/CompareForm.h"
#include "app/GuiHost.h"
#include "bgruppen/ui/BGruppenPage.h"
#include "bgruppen/ui/InputForm.h"
#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "core/WindowSettings.h"
#include "graphics/GraphicsState.h"
#include "graphics/ui/PalettePage.h"
#include "itemview/ui/EffectsPage.h"
#include "itemview/ui/MaskPanel.h"
#include "itemview/ui/MergePage.h"
#include "itemview/ui/PreviewPanel.h"
#include "itemview/ui/ShadowPage.h"
#include "itemview/ui/ViewPage.h"
#include "sample/SampleContainer.h"
#include "session/OpenContainer.h"
#include "session/Workspace.h"
#include "session/ui/CreatePage.h"
#include "ui/ActionBoundary.h"
#include "ui/GridView.h"
#include "ui/InputGuard.h"

namespace gw {

namespace {

// The title row of a grid: its column count and the MainStrings line of column 0.
void SetTitleRow(TStringGrid& grid, const TTextLists& t, int cols, int firstLine) {
    grid.SetSize(cols, 1);
    for (int c = 0; c < cols; ++c)
        grid.Cell(c, 0) = t.Main(firstLine + c);
}

// The core's host during an open: everything goes to the program's host, and between items
// the item grid takes over the rows built so far a few times a second, so they appear while
// the scan runs. The main progress bar moves in steps of at least a hundredth and at most 50
// times a second: a progress bar repaints at once on every visible change, which for thousands
// of items would cost as much as the scan itself.
class OpenHost : public IHost {
  public:
    OpenHost(IHost& inner, TStringGridModel& rows) : inner_(inner), rows_(rows) { timer_.start(); }
    void AddDebugLine(std::string_view line) override { inner_.AddDebugLine(line); }
    void ShowMessage(std::string_view text) override { inner_.ShowMessage(text); }
    void SetProgress(ProgressBar bar, int position, int max) override {
        if (bar == ProgressBar::Main) {
            const int step = std::max(max / 100, 1);
            const bool forward = position <= shownPos_ || position >= max || max != shownMax_;
            if (!forward && (position < shownPos_ + step || progressTimer_.elapsed() < 20))
                return;
            shownMax_ = max;
            shownPos_ = position;
            progressTimer_.start();
        }
        inner_.SetProgress(bar, position, max);
    }
    // The scan asks after every item; the event loop runs about 60 times a second, which
    // keeps the window painted without spending the open's time in the loop.
    void ProcessEvents() override {
        if (eventsTimer_.isValid() && eventsTimer_.elapsed() < 16)
            return;
        if (timer_.elapsed() >= 250) {
            rows_.Refresh();
            timer_.restart();
        }
        inner_.ProcessEvents();
        eventsTimer_.start();
    }

  private:
    IHost& inner_;
    TStringGridModel& rows_;
    QElapsedTimer timer_;
    QElapsedTimer progressTimer_;
    QElapsedTimer eventsTimer_;
    int shownPos_ = -1;
    int shownMax_ = -1;
};

// A page larger than the window scrolls instead of making the window larger: its layout and
// the widgets in it move into a scrolled area that fills the page. The page stays the page of
// the page control and keeps its name.
void ScrollPageContents(QWidget* page) {
    QLayout* layout = page->layout();
    if (!layout)
        return;
    auto* contents = new QWidget;
    contents->setObjectName(page->objectName() + "Contents");
    contents->setLayout(layout);  // takes the layout and its widgets from the page
    auto* area = new QScrollArea;
    area->setObjectName(page->objectName() + "ScrollArea");
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(contents);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(area);
}

// Notes the window's geometry in the settings file. The program goes on when the file cannot
// be written: what is remembered is a convenience.
void RememberWindow(const TSettingsState& settings, const QWidget& window) {
    try {
        TWindowSettings w = ReadWindowSettings(settings);
        w.geometry = window.saveGeometry().toHex().toStdString();
        WriteWindowSettings(settings, w);
    } catch (const std::exception&) {
    }
}

}  // namespace

TForm1::TForm1(Workspace& workspace, GuiHost& guiHost, std::string programDir, QWidget* parent)
    : QMainWindow(parent), ws(workspace), host(guiHost), programDir_(std::move(programDir)) {
    setObjectName("Form1");

    auto* central = new QWidget(this);
    setCentralWidget(central);

    OpenButton = new QPushButton(central);
    OpenButton->setObjectName("OpenButton");
    // Ctrl+O is the menu's: the button's caption brings its own Alt shortcut.
    connect(OpenButton, &QPushButton::clicked, this, [this] { OpenButtonClick(); });
    SampleButton = new QPushButton("Beispielcontainer öffnen", central);
    SampleButton->setObjectName("SampleButton");
    SampleButton->setToolTip(
        "Öffnet einen kleinen Container, den Gildwerk selbst mitbringt: "
        "jede Seite lässt sich damit ohne die Dateien des Spiels ausprobieren");
    connect(SampleButton, &QPushButton::clicked, this,
            [this] { RunAction(this, [this] { OpenSampleClick(); }); });
    SampleFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    PfadPanel = new TPanel("PfadPanel", central, 400);
    PfadPanel->SetAlignment(Qt::AlignLeft);
    PfadPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    AnlagenGridModel = new TStringGridModel(ws.container.AnlagenGrid, this);
    AnlagenGrid = new TGridView("AnlagenGrid", AnlagenGridModel);
    AnlagenGrid->SetColumnWidths({60, 50, 50, 170, 220, 60, 60, 60});
    SetTag(AnlagenGrid, 0);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    PageControl1->setUsesScrollButtons(true);
    PaletteSheet = new PalettePage(ws);
    ViewSheet = new ViewPage(ws);
    TabSheet13 = new MergePage(ws);
    EffectsSheet = new EffectsPage(ws);
    ShadowSheet = new ShadowPage(ws);
    CreateSheet = new CreatePage(ws);
    BGruppenSheet = new BGruppenPage(ws);
    BGruppenSheet->SetOpenDialog([this]() -> QFileDialog& { return OpenDialog(); });
    connect(ViewSheet, &ViewPage::ColourTableChanged, PaletteSheet,
            &PalettePage::UpdatePalettePage);
    connect(CreateSheet, &CreatePage::ColourTableChanged, PaletteSheet,
            &PalettePage::UpdatePalettePage);
    connect(CreateSheet, &CreatePage::StatusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text, 15000); });
    connect(PaletteSheet, &PalettePage::StatusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text, 15000); });
    connect(CreateSheet, &CreatePage::ZoomSelected, this, [this](int zoom) {
        QRadioButton* buttons[] = {ViewSheet->Previews->Zoom0RadioButton,
                                   ViewSheet->Previews->Zoom1RadioButton,
                                   ViewSheet->Previews->Zoom2RadioButton};
        if (zoom >= 0 && zoom <= 2)
            buttons[zoom]->setChecked(true);
    });
    connect(ViewSheet, &ViewPage::ShowRequested, PageControl1,
            [this] { PageControl1->setCurrentWidget(ViewSheet); });
    for (QWidget* page :
         std::initializer_list<QWidget*>{PaletteSheet, ViewSheet, TabSheet13, EffectsSheet,
                                         ShadowSheet, CreateSheet, BGruppenSheet}) {
        if (page != ViewSheet)  // which scrolls its own canvas
            ScrollPageContents(page);
        PageControl1->addTab(page, page->objectName());
    }
    // Unsaved population-group edits mark the page's tab.
    connect(BGruppenSheet, &BGruppenPage::ModifiedChanged, this, [this](bool modified) {
        const int tab = PageControl1->indexOf(BGruppenSheet);
        QString text = PageControl1->tabText(tab);
        if (text.endsWith(" *"))
            text.chop(2);
        PageControl1->setTabText(tab, modified ? text + " *" : text);
    });
    SetTag(ShadowSheet->ShadowsGrid, 3);
    SetTag(EffectsSheet->EffectsGrid, 6);
    ConnectConpoColorPanels(ViewSheet->Masks->ConpoColorPanel,
                            ViewSheet->Masks->EntranceColorPanel);
    // Connected after the colour dialog: the pictures are drawn in the chosen colour.
    for (TPanel* panel : {ViewSheet->Masks->ConpoColorPanel, ViewSheet->Masks->EntranceColorPanel})
        connect(panel, &TPanel::clicked, this,
                [this] { RunAction(this, [this] { ViewSheet->RedrawPictures(); }); });
    connect(ViewSheet, &ViewPage::DetailsShown, TabSheet13,
            [this] { TabSheet13->ShowDetails(ViewSheet->view.details); });
    connect(TabSheet13, &MergePage::SaveSheetsRequested, this,
            [this] { RunAction(this, [this] { CreateSheet->SaveCurrentItemSheetsClick(); }); });
    // Filter boxes and sortable columns; the rows they report stay rows of the grids.
    QWidget* anlagenBox = AnlagenGrid->EnableFilter({0, 3, 4});
    ShadowSheet->ShadowsGrid->EnableFilter({0, 1, 2, 3});
    EffectsSheet->EffectsGrid->EnableFilter({0, 1, 2, 3});
    ViewSheet->ConnectItemGrids({AnlagenGrid, ShadowSheet->ShadowsGrid, EffectsSheet->EffectsGrid});
    PageControl1->setCurrentWidget(ViewSheet);

    MainSplitter = new QSplitter(Qt::Vertical, central);
    MainSplitter->setObjectName("MainSplitter");
    MainSplitter->addWidget(anlagenBox);
    MainSplitter->addWidget(PageControl1);
    MainSplitter->setStretchFactor(1, 1);
    MainSplitter->setChildrenCollapsible(false);
    MainSplitter->setSizes({260, 600});

    MainProgressBar = new QProgressBar(central);
    MainProgressBar->setObjectName("MainProgressBar");
    MainProgressBar->setRange(0, 1);
    MainProgressBar->reset();

    auto* top = new QHBoxLayout;
    top->addWidget(OpenButton);
    top->addWidget(SampleButton);
    top->addWidget(PfadPanel, 1);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top);
    layout->addWidget(MainSplitter, 1);
    layout->addWidget(MainProgressBar);

    host.SetProgressBar(ProgressBar::Main, MainProgressBar);
    host.SetProgressBar(ProgressBar::Palette, PaletteSheet->PaletteProgressBar);
    host.SetProgressBar(ProgressBar::Save, CreateSheet->ProgressBar1);
    host.SetMessageParent(this);

    QSize size(1380, 920);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(40, 60));
    resize(size);
    setAcceptDrops(true);
    CreateMenus();

    FormCreate();
}

void TForm1::CreateMenus() {
    FileMenu = menuBar()->addMenu("&Datei");
    FileMenu->setObjectName("FileMenu");
    OpenAction = FileMenu->addAction("Container &öffnen …", this, [this] { OpenButtonClick(); });
    OpenAction->setObjectName("OpenAction");
    OpenAction->setShortcut(QKeySequence::Open);
    SampleAction = FileMenu->addAction("&Beispielcontainer öffnen", this,
                                       [this] { RunAction(this, [this] { OpenSampleClick(); }); });
    SampleAction->setObjectName("SampleAction");
    // The containers opened last, read from the settings file each time the menu opens.
    QMenu* recent = FileMenu->addMenu("&Zuletzt geöffnet");
    recent->setObjectName("RecentMenu");
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        recent->clear();
        const TWindowSettings window = ReadWindowSettings(ws.settings);
        int n = 0;
        for (const std::string& file : window.recentFiles) {
            const QString name = ToQ(file);
            QAction* a = recent->addAction(QString("&%1 %2").arg(++n).arg(name), this,
                                           [this, name] { OpenContainerFile(name); });
            a->setObjectName(QString("RecentAction%1").arg(n));
        }
        if (n == 0)
            recent->addAction("(keine)")->setEnabled(false);
    });
    // The open container against a second file, as `gildwerk-cli diff`.
    QAction* compare = FileMenu->addAction("&Vergleichen mit …", this, [this] {
        if (!compareForm_)
            compareForm_ = new TCompareForm(ws, programDir_, this);
        compareForm_->show();
        compareForm_->raise();
    });
    compare->setObjectName("CompareAction");
    FileMenu->addSeparator();
    QAction* quit = FileMenu->addAction("&Beenden", this, [this] { close(); });
    quit->setObjectName("QuitAction");
    quit->setShortcut(QKeySequence::Quit);

    // The create page's buttons, through the buttons so that their checks apply.
    ExportMenu = menuBar()->addMenu("&Export");
    ExportMenu->setObjectName("ExportMenu");
    auto click = [this](const char* text, QPushButton* button, QKeySequence keys) {
        QAction* a = ExportMenu->addAction(text, button, [button] {
            if (button->isEnabled())
                button->click();
        });
        a->setObjectName(button->objectName() + "Action");
        a->setShortcut(keys);
    };
    click("&Alle Bilder exportieren", CreateSheet->SaveAllBitmapsButton, QKeySequence("Ctrl+E"));
    click("&Schatten exportieren", CreateSheet->SaveSBitmapsButton, {});
    click("&Effekte exportieren", CreateSheet->SaveEBitmapsButton, {});
    click("Nur das a&ktuelle Objekt exportieren", CreateSheet->SaveCurrentItemButton,
          QKeySequence("Ctrl+Shift+E"));
    ExportMenu->addSeparator();
    click("&Gebäudeliste speichern …", CreateSheet->SaveBuildingsButton, {});
    click("Gebäudeliste (&kurz) speichern …", CreateSheet->SaveShBuildingsButton, {});
    click("&BSH-Liste speichern", CreateSheet->SaveBSHList, {});

    WindowMenu = menuBar()->addMenu("&Fenster");
    WindowMenu->setObjectName("WindowMenu");
    // One entry per page of the page control, Alt+1 .. Alt+7.
    for (int i = 0; i < PageControl1->count(); ++i) {
        QWidget* page = PageControl1->widget(i);
        QAction* a = WindowMenu->addAction(PageControl1->tabText(i), this,
                                           [this, page] { PageControl1->setCurrentWidget(page); });
        a->setObjectName(page->objectName() + "Action");
        a->setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i)));
    }
}

void TForm1::OpenSampleClick() {
    if (opening_)
        return;
    const std::filesystem::path dir = PathFromUtf8(ToUtf8(SampleFolder));
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        throw FileError("The folder \"" + PathToUtf8(dir) +
                        "\" for the sample container could not be created: " + ec.message());
    const std::filesystem::path file = dir / sample::kSampleFileName;
    WriteFileAtomically(file, sample::SampleContainerBytes());
    OpenContainerFile(ToQ(PathToUtf8(file)));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!opening_ && urls.size() == 1 && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (opening_ || urls.size() != 1 || !urls.first().isLocalFile())
        return;
    event->acceptProposedAction();
    const QString file = urls.first().toLocalFile();
    // The drop returns to the other program first; the open runs right after.
    QMetaObject::invokeMethod(
        this, [this, file] { OpenContainerFile(file); }, Qt::QueuedConnection);
}

TForm1::~TForm1() = default;

void TForm1::SetInputForm(TInputForm* form) {
    inputForm_ = form;
    BGruppenSheet->SetInputForm(form);
}

void TForm1::Terminate(int exitCode) {
    terminated_ = true;
    exitCode_ = exitCode;
}

void TForm1::FormCreate() {
    std::optional<std::string> missing;
    // Steps 1 to 8: state, paths, file images, text resources.
    if (!RunAction(this, [&] { missing = InitWorkspace(ws, programDir_, false); }))
        return Terminate(1);
    if (missing) {
        ShowMessageBox(this, ToQ(*missing));
        return Terminate(0);
    }
    // Step 9. A program folder that cannot be written reports the error, and the start goes
    // on with the fallback paths.
    RunAction(this, [&] {
        std::error_code ec;
        if (!std::filesystem::exists(PathFromUtf8(programDir_ + kSettingsFileName), ec))
            WriteSettings(ws.settings, false);
    });
    ReadSettings(ws.settings);
    // The window's place and size as it was left.
    const TWindowSettings window = ReadWindowSettings(ws.settings);
    if (!window.geometry.empty())
        restoreGeometry(QByteArray::fromHex(QByteArray::fromStdString(window.geometry)));
    const bool ok = RunAction(this, [&] {
        ViewSheet->FillTypeLists(ws.texts);
        ShowPaths();
        SetCaptions();                    // step 10
        ViewSheet->CreatePreviewCells();  // step 11
        SetDetailLabels();                // step 12
        ViewSheet->UpdateCanvasSize();
    });
    if (!ok)
        Terminate(1);
}

void TForm1::ShowPaths() {
    PfadPanel->SetCaption(ws.settings.paths.anlagen);
    PfadPanel->setToolTip(PfadPanel->Caption());
    CreateSheet->ShowPaths(ws.settings.paths);
}

void TForm1::RefreshGrids() {
    AnlagenGridModel->Refresh();
    ShadowSheet->ShadowsGridModel->Refresh();
    EffectsSheet->EffectsGridModel->Refresh();
    PaletteSheet->ColourGridModel->Refresh();
}

QFileDialog& TForm1::OpenDialog() {
    if (!openDialog_) {
        openDialog_ = new QFileDialog(this);
        openDialog_->setObjectName("OpenDialog1");
        openDialog_->setFileMode(QFileDialog::ExistingFile);
        openDialog_->setAcceptMode(QFileDialog::AcceptOpen);
        openDialog_->setNameFilters(
            {"Anlagen.dat, Anlagen.addon (Anlagen.dat Anlagen.addon)", "Alle Dateien (*)"});
    }
    return *openDialog_;
}

void TForm1::OpenButtonClick() {
    if (opening_)
        return;
    // The dialog starts in the container's folder with its name chosen.
    const QString current = PfadPanel->Caption();
    const QFileInfo info(current);
    QFileDialog& dialog = OpenDialog();
    if (!current.isEmpty() && info.isDir()) {
        dialog.setDirectory(info.absoluteFilePath());
    } else if (!current.isEmpty() && info.absoluteDir().exists()) {
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    dialog.setWindowTitle(OpenButton->text().remove('&'));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        OpenContainerFile(files.first());
}

bool TForm1::OpenContainerFile(const QString& fileName) {
    if (opening_ || fileName.isEmpty())
        return false;
    opening_ = true;
    // A file that cannot be a container is refused before anything on screen changes.
    if (!RunAction(this, [&] { CheckContainerFile(PathFromUtf8(ToUtf8(fileName))); })) {
        opening_ = false;
        return false;
    }
    PfadPanel->SetCaption(fileName);
    PfadPanel->setToolTip(fileName);
    TOpenOptions options;
    options.autoCheck = CreateSheet->AutoCheck->isChecked();
    options.rememberRecent = true;

    // Runs around the open, also when it ends with an error: the grids and the palette page
    // show what the open built before the error's message box appears.
    struct OpenScope {
        TForm1& f;
        IHost* programHost = &f.ws.Host();
        OpenHost openHost{*programHost, *f.AnlagenGridModel};
        // Clicks and keys to the windows are dropped while the open runs: no handler may start
        // on the half-built tables or load another file into the image the scan reads.
        TInputGuard guard;
        int exceptions = std::uncaught_exceptions();

        explicit OpenScope(TForm1& form) : f(form) {
            f.host.SetProgressPaintedByEvents(true);
            f.ws.SetHost(&openHost);
            f.OpenButton->setEnabled(false);
            QApplication::setOverrideCursor(Qt::BusyCursor);
        }
        ~OpenScope() {
            QApplication::restoreOverrideCursor();
            f.OpenButton->setEnabled(true);
            f.ws.SetHost(programHost);
            if (std::uncaught_exceptions() > exceptions) {
                // The open ended at bad data: the rows built so far stay, and the user works
                // on with them instead of being locked out until another open succeeds.
                f.ws.container.containerBusy = false;
                f.ws.container.currentItem = nullptr;
            } else if (const int max = f.MainProgressBar->maximum(); max > 0) {
                // The scan steps once per item; a finished open shows a full bar.
                f.host.SetProgress(ProgressBar::Main, max, max);
            }
            f.host.SetProgressPaintedByEvents(false);
            f.RefreshGrids();
            // Nothing of the previous file's items stays beside the new grid.
            f.ViewSheet->ClearView();
            for (TGridView* grid : {f.AnlagenGrid, f.ShadowSheet->ShadowsGrid,
                                    f.EffectsSheet->EffectsGrid, f.PaletteSheet->ColourGrid})
                grid->clearSelection();
            f.PaletteSheet->UpdatePalettePage();
        }
        OpenScope(const OpenScope&) = delete;
        OpenScope& operator=(const OpenScope&) = delete;
    };
    // The hex window looks at the container again.
    if (hexForm_)
        hexForm_->RadioButton1Click();
    bool loaded = false;
    const bool ok = RunAction(this, [&] {
        OpenScope scope(*this);
        loaded = OpenContainer(ws, PathFromUtf8(ToUtf8(fileName)), options);
    });
    opening_ = false;
    return ok && loaded;
}

void TForm1::SetCaptions() {
    const TTextLists& t = ws.texts;
    setWindowTitle(ToQ(t.Main(1)));
    for (const TCaptionLine& c : MainCaptionLines()) {
        auto* control = findChild<QWidget*>(ToQ(c.control));
        if (!control)
            throw std::logic_error("Control missing: " + c.control);
        SetControlCaption(control, ToQ(t.Main(c.line)));
    }
    // The page entries of the window menu take the pages' captions.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (auto* a =
                WindowMenu->findChild<QAction*>(PageControl1->widget(i)->objectName() + "Action"))
            a->setText(PageControl1->tabText(i));
    CreateSheet->AutoCheck->setToolTip(ToQ(t.Main(199)));
    CreateSheet->DissectButton->setToolTip(ToQ(t.Main(213)));

    SetTitleRow(ws.graphics.ColourGrid, t, 6, 41);
    SetTitleRow(ws.container.AnlagenGrid, t, 9, 51);
    SetTitleRow(ws.graphics.EffectsGrid, t, 4, 335);
    SetTitleRow(ws.graphics.ShadowsGrid, t, 4, 335);
    ws.container.AnlagenGrid.tag = 0;
    ws.graphics.ShadowsGrid.tag = 3;
    ws.graphics.EffectsGrid.tag = 6;
    RefreshGrids();
}

void TForm1::SetDetailLabels() {
    const TTextLists& t = ws.texts;
    for (const TCaptionLine& c : DetailLabelLines()) {
        auto* label = findChild<QLabel*>(ToQ(c.control));
        if (!label)
            throw std::logic_error("Label missing: " + c.control);
        label->setText(ToQ(t.Main(c.line)));
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm1::FormShow() {
    RunAction(this, [this] {
        BGruppenSheet->FillBGruppenGrids(1);
        if (inputForm_)
            inputForm_->SetInputCaption();
    });
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!BGruppenSheet->ConfirmDiscard(tr("closing Gildwerk"))) {
        event->ignore();
        return;
    }
    if (!terminated_)
        RememberWindow(ws.settings, *this);
    QMainWindow::closeEvent(event);
    RunWhenIdle([form = QPointer<TForm1>(this)] {
        if (form)
            form->FormClose();
    });
    emit Closed();
}

void TForm1::FormClose() {
    TTextLists& t = ws.texts;
    for (TextList* list : {&t.MainStrings, &ws.graphics.BshList, &t.ForschTypeList,
                           &t.IdentifierList, &t.InframinList, &t.ProdTypeList, &t.WareList})
        TextList().swap(*list);
    FreeItemRecords(ws.container);
    ws.graphics.EffectList.clear();
}

}  // namespace gw
