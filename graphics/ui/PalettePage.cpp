/*
 * Connects the palette page's widgets to the core's graphics state. Mouse and radio input goes
 * into ws.graphics, mostly through core functions run inside RunAction, and UpdatePalettePage then
 * copies the resulting state back into the grid marking, cells, panels, memo and radio buttons.
 * The widgets are therefore a view that can be refreshed at any time, and the core state decides
 * what they show. Saving is the long path: saving_ bars a second start while the window keeps
 * answering, and the report callback ends it. The two free functions at the end serve a pair of
 * colour panels that are passed in and share one colour dialog per window.
 */
#include "graphics/ui/PalettePage.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <filesystem>

#include "core/ContainerState.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "graphics/PaletteFormats.h"
#include "session/OutputFolders.h"
#include "session/Workspace.h"
#include "ui/ActionBoundary.h"
#include "ui/GridView.h"
#include "ui/ResponsiveAction.h"

namespace gw {

namespace {

QColor ToQColor(TColourValue c) {
    return QColor(ColourRed(c), ColourGreen(c), ColourBlue(c));
}

// The break goes in front of a line once there is text, so "a" and "b" become two lines with no
// trailing break, which the memo would show as an extra empty line.
QString JoinLines(const TextList& lines) {
    QString text;
    for (const std::string& line : lines) {
        if (!text.isEmpty())
            text += '\n';
        text += ToQ(line);
    }
    return text;
}

}  // namespace

PalettePage::PalettePage(Workspace& workspace) : QWidget(nullptr), ws(workspace) {
    setObjectName("PaletteSheet");

    ColourGridModel = new TStringGridModel(ws.graphics.ColourGrid, this);
    ColourGrid = new TGridView("ColourGrid", ColourGridModel, this);
    ColourGrid->SetColumnWidths({53, 49, 53, 51, 241, 59});
    // The six column widths add up to 506, so with the extra 24 the grid cannot shrink below 530
    // pixels. The sum has to follow any change to the widths set above.
    ColourGrid->setMinimumWidth(53 + 49 + 53 + 51 + 241 + 59 + 24);

    mbColorPalette1 = new TColourPalette("mbColorPalette1", this);
    sc = new TPanel("sc", this, 60);
    uc = new TPanel("uc", this, 60);
    sc->setFixedSize(150, 40);
    uc->setFixedSize(150, 40);
    LblSelectedColor = MakeLabel("LblSelectedColor", "", this);
    LblColorUnderCursor = MakeLabel("LblColorUnderCursor", "", this);

    // The three radio buttons share this group box as parent, which makes Qt keep them mutually
    // exclusive without a button group.
    TranspGroup = new QGroupBox(this);
    TranspGroup->setObjectName("TranspGroup");
    clFuchsiaRadio = new QRadioButton(TranspGroup);
    clFuchsiaRadio->setObjectName("clFuchsiaRadio");
    // Set before the toggled signals are connected further down, so building the page does not run
    // TranspRadioClick and leaves the core's transpMode untouched.
    clFuchsiaRadio->setChecked(true);
    clUserRadio = new QRadioButton(TranspGroup);
    clUserRadio->setObjectName("clUserRadio");
    clBlackRadio = new QRadioButton(TranspGroup);
    clBlackRadio->setObjectName("clBlackRadio");
    TranspfPanel = new TPanel("TranspfPanel", TranspGroup, 48);
    TranspbPanel = new TPanel("TranspbPanel", TranspGroup, 48);
    BlackPanel = new TPanel("BlackPanel", TranspGroup, 48);
    auto* transp = new QGridLayout(TranspGroup);
    transp->addWidget(clFuchsiaRadio, 0, 0);
    transp->addWidget(TranspfPanel, 0, 1);
    transp->addWidget(clUserRadio, 1, 0);
    transp->addWidget(TranspbPanel, 1, 1);
    transp->addWidget(clBlackRadio, 2, 0);
    transp->addWidget(BlackPanel, 2, 1);
    transp->setColumnStretch(0, 1);

    AnzPalettenLabel = MakeLabel("AnzPalettenLabel", "", this);
    AnzPalettenPanel = new TPanel("AnzPalettenPanel", this, 60);
    PalIDLabel = MakeLabel("PalIDLabel", "ID der Farbtabelle:", this);
    PalIDPanel = new TPanel("PalIDPanel", this, 60);
    for (TPanel* number : {TranspfPanel, TranspbPanel, BlackPanel, AnzPalettenPanel, PalIDPanel})
        number->SetNumeric();
    SavePalettes = new QPushButton(this);
    SavePalettes->setObjectName("SavePalettes");
    PaletteFormatComboBox = new QComboBox(this);
    PaletteFormatComboBox->setObjectName("PaletteFormatComboBox");
    PaletteFormatComboBox->setToolTip("Dateiformat der gespeicherten Farbtabellen");
    // Each entry carries its format as item data, and SavePalettesClick reads that instead of the
    // position or the text, so entries can be reordered or renamed freely. The entry added first
    // is the preselected one.
    PaletteFormatComboBox->addItem("JASC-Palette (.pal)", int(TPaletteFormat::Jasc));
    PaletteFormatComboBox->addItem("GIMP-Palette (.gpl)", int(TPaletteFormat::Gpl));
    PaletteFormatComboBox->addItem("Adobe-Farbtabelle (.act)", int(TPaletteFormat::Act));
    PaletteFormatComboBox->addItem("PNG-Farbfelder 16 × 16 (.png)", int(TPaletteFormat::Png));
    PaletteMemo = MakeMemo("PaletteMemo", this);
    PaletteProgressBar = new QProgressBar(this);
    PaletteProgressBar->setObjectName("PaletteProgressBar");
    // A range of 0 to 0 would turn the bar into a running busy indicator, so an idle bar needs a
    // real range.
    PaletteProgressBar->setRange(0, 1);
    PaletteProgressBar->reset();
    CancelPalettesButton = new QPushButton("Abbrechen", this);
    CancelPalettesButton->setObjectName("CancelPalettesButton");
    CancelPalettesButton->setToolTip(
        "Hält das Speichern nach der nächsten Datei an; die geschriebenen Dateien bleiben");
    CancelPalettesButton->setEnabled(false);
    PaletteStatusLabel = MakeLabel("PaletteStatusLabel", "", this);
    PaletteStatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PaletteStatusLabel->setWordWrap(true);

    auto* counts = new QGridLayout;
    counts->addWidget(AnzPalettenLabel, 0, 0);
    counts->addWidget(AnzPalettenPanel, 0, 1);
    counts->addWidget(PalIDLabel, 1, 0);
    counts->addWidget(PalIDPanel, 1, 1);
    // The empty third column takes the spare width, which keeps the number panels next to their
    // labels.
    counts->setColumnStretch(2, 1);

    auto* previews = new QGridLayout;
    previews->addWidget(LblSelectedColor, 0, 0);
    previews->addWidget(sc, 1, 0);
    previews->addWidget(LblColorUnderCursor, 0, 1);
    previews->addWidget(uc, 1, 1);

    auto* paletteColumn = new QVBoxLayout;
    paletteColumn->addWidget(mbColorPalette1);
    paletteColumn->addLayout(previews);
    paletteColumn->addStretch();

    auto* sideColumn = new QVBoxLayout;
    sideColumn->addLayout(counts);
    sideColumn->addWidget(TranspGroup);
    sideColumn->addWidget(PaletteFormatComboBox);
    sideColumn->addWidget(SavePalettes);
    auto* progress = new QHBoxLayout;
    progress->addWidget(PaletteProgressBar, 1);
    progress->addWidget(CancelPalettesButton);
    sideColumn->addLayout(progress);
    sideColumn->addWidget(PaletteStatusLabel);
    sideColumn->addWidget(PaletteMemo, 1);

    // The grid and the side column share spare width 3 to 2. The middle column gets no stretch
    // because the palette control has a fixed size.
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ColourGrid, 3);
    layout->addLayout(paletteColumn);
    layout->addLayout(sideColumn, 2);

    connect(ColourGrid, &TGridView::MouseUp, this,
            [this](int, int row, Qt::MouseButton) { ColourGridMouseUp(row); });
    connect(
        mbColorPalette1, &TColourPalette::SelColorChange, this,
        [this](int index, const QColor& colour) { mbColorPalette1SelColorChange(index, colour); });
    connect(mbColorPalette1, &TColourPalette::CellHovered, this,
            [this](int, const QColor& colour) { mbColorPalette1MouseMove(colour); });
    for (QRadioButton* radio : {clFuchsiaRadio, clUserRadio, clBlackRadio})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            // Switching emits toggled twice, for the button going off and for the one coming on.
            // Acting only on the latter stores the mode once per switch.
            if (on)
                TranspRadioClick();
        });
    connect(SavePalettes, &QPushButton::clicked, this, [this] { SavePalettesClick(); });
}

// Without a current table the cells and the marked grid row stay as they were, while the panels,
// the memo and the radio buttons are still refreshed. Steps that would disturb the user, such as
// dropping the selected cell, moving the grid's selection or refilling the memo, are taken only
// when something differs.
void PalettePage::UpdatePalettePage() {
    const TPalettePage& page = ws.graphics.palette;
    if (const TColourTable* t = CurrentColourTable(ws.graphics)) {
        std::array<QColor, TColourPalette::kCells> colours;
        for (size_t i = 0; i < colours.size(); ++i)
            colours[i] = ToQColor(t->colours[i]);
        // A new table drops the selected cell; the same table keeps it while the user panel
        // still holds its index.
        if (ws.graphics.currentColourTable != shownTable_ ||
            colours != mbColorPalette1->Colours() || page.userPanel.empty())
            mbColorPalette1->SetColours(colours);
        // Recorded even when SetColours was skipped; the next call compares against it to notice
        // that another table was chosen, also when both tables have equal colours.
        shownTable_ = ws.graphics.currentColourTable;
        // The grid marks the shown table, also when an item's selection chose it.
        const std::string entry = std::to_string(t->entryPos);
        const TStringGrid& grid = ws.graphics.ColourGrid;
        // Tables are matched by the text in column 0, which must equal the decimal form of
        // entryPos. The search starts at row 1 and stops at the first match; without a match the
        // grid's selection stays.
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.ColCount() > 0 && grid.Cell(0, r) == entry) {
                // Grid rows and model rows are numbered differently, so ModelRow translates before
                // both the comparison and the selection.
                if (ColourGrid->currentIndex().row() != ColourGridModel->ModelRow(r))
                    ColourGrid->selectRow(ColourGridModel->ModelRow(r));
                break;
            }
    }
    TranspfPanel->SetCaption(page.fuchsiaPanel);
    BlackPanel->SetCaption(page.blackPanel);
    TranspbPanel->SetCaption(page.userPanel);
    AnzPalettenPanel->SetCaption(page.anzPalettenPanel);
    PalIDPanel->SetCaption(page.palIdPanel);
    const QString memo = JoinLines(page.PaletteMemo);
    // Setting the text again would reset the memo's cursor and scroll position, so an unchanged
    // memo is left alone.
    if (memo != PaletteMemo->toPlainText())
        PaletteMemo->setPlainText(memo);
    // User is the fallback: a mode that is neither Fuchsia nor Black checks clUserRadio, matching
    // the fallback in TranspRadioClick.
    QRadioButton* radio = page.transpMode == TTranspMode::Fuchsia ? clFuchsiaRadio
                          : page.transpMode == TTranspMode::Black ? clBlackRadio
                                                                  : clUserRadio;
    if (!radio->isChecked()) {
        // Keeps the button being checked from emitting toggled, which would write the mode back
        // into the core through TranspRadioClick. The button going off still emits, but its
        // handler ignores that.
        const QSignalBlocker block(radio);
        radio->setChecked(true);
    }
}

void PalettePage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    UpdatePalettePage();
}

// The refresh stands outside the action, so the page shows whatever state the core was left in. It
// also fills the cells with the newly chosen table.
void PalettePage::ColourGridMouseUp(int row) {
    RunAction(this, [&] { ColourGridSelect(ws.ForGraphics(), row); });
    UpdatePalettePage();
}

void PalettePage::mbColorPalette1SelColorChange(int index, const QColor& colour) {
    sc->SetColor(colour);
    sc->setToolTip(mbColorPalette1->HintText(index));
    RunAction(this, [&] { SelectPaletteCell(ws.ForGraphics(), index); });
    // Only this caption is copied back. A full UpdatePalettePage would drop the cell just selected
    // if the core had left userPanel empty.
    TranspbPanel->SetCaption(ws.graphics.palette.userPanel);
}

void PalettePage::mbColorPalette1MouseMove(const QColor& colour) {
    uc->SetColor(colour);
}

void PalettePage::TranspRadioClick() {
    ws.graphics.palette.transpMode = clFuchsiaRadio->isChecked() ? TTranspMode::Fuchsia
                                     : clBlackRadio->isChecked() ? TTranspMode::Black
                                                                 : TTranspMode::User;
}

void PalettePage::SavePalettesClick() {
    // Events are still handled during a save, so another call can arrive before the first has
    // ended.
    if (saving_)
        return;
    RunAction(this, [&] {
        // A grid of two rows or fewer counts as having nothing to save; three rows is the smallest
        // that goes on.
        if (ws.container.containerBusy || ws.graphics.ColourGrid.RowCount() <= 2)
            return;
        // Every missing folder on the way is created first; a failure names the folder.
        const std::filesystem::path folder = PathFromUtf8(ws.settings.paths.cluts);
        CreateOutputFolder(folder, "the palette files");
        // Set only after the folder exists. If CreateOutputFolder throws, saving_ is still false;
        // set earlier it would stay true, because only the report callback clears it, and later
        // clicks would be ignored.
        saving_ = true;
        // filesWritten is a running total, so this run's count is a difference: 12 before and 20
        // after means 8 files.
        const int64_t before = ws.graphics.palette.filesWritten;
        auto report = [&](TActionEnd end) {
            saving_ = false;
            const int64_t files = ws.graphics.palette.filesWritten - before;
            const QString where = QDir::toNativeSeparators(ToQ(PathToUtf8(folder)));
            const QString text = ActionEndText("Paletten", end, files, where);
            PaletteStatusLabel->setText(text);
            emit StatusMessage(text);
            ws.Host().AddDebugLine(ToUtf8(text));
        };
        // Both callbacks refer to locals such as folder and before by reference, so they may be
        // called only until RunResponsiveAction returns.
        RunResponsiveAction(
            ws, {CancelPalettesButton, {SavePalettes, ColourGrid}},
            [&] {
                const auto format =
                    static_cast<TPaletteFormat>(PaletteFormatComboBox->currentData().toInt());
                // The gw:: prefix is needed, because inside this class the plain name finds the
                // member function and not the core's function.
                if (format == TPaletteFormat::Jasc)
                    gw::SavePalettesClick(ws.ForGraphics());
                else
                    WriteAllPalettesAs(ws.ForGraphics(), format);
            },
            report);
    });
    // Also after an error or a stop: the memo shows the files written.
    UpdatePalettePage();
}

void ConpoColorPanelClick(TPanel* clicked, TPanel* conpoPanel, TPanel* entrancePanel) {
    if (!clicked)
        return;
    // The dialog is looked up by object name among the window's children and created on first use,
    // so later clicks reuse it and the window deletes it.
    QWidget* owner = clicked->window();
    auto* dialog = owner->findChild<QColorDialog*>("ColorDialog1");
    if (!dialog) {
        dialog = new QColorDialog(owner);
        dialog->setObjectName("ColorDialog1");
    }
    // Needed on every click, since the reused dialog still holds the colour of its last use.
    dialog->setCurrentColor(clicked->Color());
    if (dialog->exec() != QDialog::Accepted)
        return;
    // Tag 0 leads to conpoPanel and tag 1 to entrancePanel; with another tag the chosen colour is
    // dropped.
    TPanel* target = Tag(clicked) == 0 ? conpoPanel : Tag(clicked) == 1 ? entrancePanel : nullptr;
    if (target)
        target->SetColor(dialog->selectedColor());
}

// Both panels must be non-null. The handlers copy the pointers because they outlive this call, and
// each connection ends with its panel, which is both sender and context.
void ConnectConpoColorPanels(TPanel* conpoPanel, TPanel* entrancePanel) {
    for (TPanel* panel : {conpoPanel, entrancePanel}) {
        panel->SetClickable(true);
        QObject::connect(panel, &TPanel::clicked, panel, [=] {
            RunAction(panel, [=] { ConpoColorPanelClick(panel, conpoPanel, entrancePanel); });
        });
    }
}

}  // namespace gw
