/*
 * Builds the page for the population-group data and runs its dialogs, while the core behind
 * ws.bgruppen holds the data, cells and messages. A click on a cell passes through a handler to
 * GridMouseUp, which asks the core what to edit, runs the input dialog and hands the result back.
 * Reading, saving and resetting also run inside RunAction, after which the page shows the core's
 * state again. ConfirmDiscard guards reading and resetting against losing unsaved edits.
 * SetOpenDialog and SetInputForm must have been called before a file is read or a cell is edited.
 */
#include "bgruppen/ui/BGruppenPage.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

#include "bgruppen/BGruppenOriginals.h"
#include "bgruppen/BGruppenReader.h"
#include "bgruppen/BGruppenState.h"
#include "bgruppen/BGruppenWriter.h"
#include "bgruppen/ui/InputForm.h"
#include "core/Text.h"
#include "session/Workspace.h"
#include "ui/ActionBoundary.h"
#include "ui/Controls.h"
#include "ui/GridView.h"
#include "ui/MessageTranslator.h"

namespace gw {

namespace {

// Indexes into tabContents, so they must match the order of the names and tabs arrays in the
// constructor. The group tabs come first and are addressed by the group number itself.
constexpr int kSettingsTab = 5;
constexpr int kBedarfsTab = 6;
constexpr int kInfrastrukturTab = 7;

// A column of widgets, top-aligned, that takes no more room than it needs.
QVBoxLayout* Column(std::initializer_list<QWidget*> widgets) {
    auto* column = new QVBoxLayout;
    column->setSpacing(10);
    for (QWidget* w : widgets)
        column->addWidget(w, 0, Qt::AlignLeft | Qt::AlignTop);
    // The stretch takes the spare height, which keeps the widgets packed at the top.
    column->addStretch();
    return column;
}

}  // namespace

// The order of the steps matters: the tab contents must exist before layouts are put on them,
// grids_ must be filled before GridByTag can find anything, and the grid members must be set
// before BuildSettingsTab and the single tabs use them. ShowDataSetState comes last because it
// writes to the source label.
BGruppenPage::BGruppenPage(Workspace& workspace) : QWidget(nullptr), ws(workspace) {
    setObjectName("BGruppenSheet");

    BGruppenControl = new QTabWidget(this);
    BGruppenControl->setObjectName("BGruppenControl");
    BGruppenControl->setUsesScrollButtons(true);
    const char* names[kTabCount] = {"PioniereTab",  "SiedlerTab",      "BuergerTab",
                                    "KaufleuteTab", "AristokratenTab", "EinstellungenTab",
                                    "BedarfsTab",   "InfrstrukturTab"};
    QWidget** tabs[kTabCount] = {&PioniereTab,  &SiedlerTab,      &BuergerTab,
                                 &KaufleuteTab, &AristokratenTab, &EinstellungenTab,
                                 &BedarfsTab,   &InfrstrukturTab};
    // The arrays names, tabs and tabContents share this index; tabs holds the addresses of the
    // members, so the loop sets them as it goes.
    for (int i = 0; i < kTabCount; ++i) {
        auto* tab = new QWidget;
        tab->setObjectName(names[i]);
        // The grids do not scroll; the tab does when they do not fit.
        auto* scroll = new QScrollArea(tab);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto* content = new QWidget;
        content->setObjectName(QString(names[i]) + "Content");
        scroll->setWidget(content);
        auto* tabLayout = new QVBoxLayout(tab);
        tabLayout->setContentsMargins(0, 0, 0, 0);
        tabLayout->addWidget(scroll);
        BGruppenControl->addTab(tab, names[i]);
        *tabs[i] = tab;
        tabContents[static_cast<size_t>(i)] = content;
    }

    // The grids in layout order: the five groups' seven grids, then the single grids.
    for (const TBGruppenGridLayout& layout : BGruppenGridLayouts())
        grids_.push_back(MakeGrid(layout));
    // A group grid's tag is the group number from 1 times 100, plus the kind from 1. For g = 1 and
    // k = 2 this gives 100 * 2 + 2 + 1 = 203, the third grid of the second group.
    for (int g = 0; g < kGruppen; ++g) {
        for (int k = 0; k < kGroupGridKinds; ++k)
            groupGrids[static_cast<size_t>(g)][static_cast<size_t>(k)] =
                GridByTag(100 * (g + 1) + k + 1);
        BuildGroupTab(g);
    }
    ErzGrid = GridByTag(kErzGridTag);
    BaumaterialGrid = GridByTag(kBaumaterialGridTag);
    WAffenGrid = GridByTag(kWAffenGridTag);
    WissenGrid = GridByTag(kWissenGridTag);
    RohstoffGrid = GridByTag(kRohstoffGridTag);
    BaustufenGrid = GridByTag(kBaustufenGridTag);
    BedarfsGrid = GridByTag(kBedarfsGridTag);
    InfrastrukturGrid = GridByTag(kInfrastrukturGridTag);
    BuildSettingsTab();
    auto single = [this](int tab, QWidget* grid) {
        auto* row = new QHBoxLayout(tabContents[static_cast<size_t>(tab)]);
        row->addLayout(Column({grid}));
        row->addStretch();
    };
    single(kBedarfsTab, BedarfsGrid);
    single(kInfrastrukturTab, InfrastrukturGrid);
    BGruppenControl->setCurrentWidget(BedarfsTab);

    BGruppenMemo = MakeMemo("BGruppenMemo", this);
    BGruppenMemo->setFont(font());
    BGruppenMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    BGruppenMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Room for six lines of text plus 12 pixels, so that a long log scrolls instead of taking
    // height from the tabs.
    BGruppenMemo->setFixedHeight(BGruppenMemo->fontMetrics().lineSpacing() * 6 + 12);

    BGruppenSourceLabel = new QLabel(this);
    BGruppenSourceLabel->setObjectName("BGruppenSourceLabel");
    BGruppenSourceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // The tag is more than a label: SaveBGruppeButtonClick passes it on to SaveBGruppenFile, where
    // it selects the working data (0) or the original values (1).
    auto button = [this](const char* name, int tag) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        SetTag(b, tag);
        return b;
    };
    ReadBGruppeButton = button("ReadBGruppeButton", 0);
    SaveBGruppeButton = button("SaveBGruppeButton", 0);
    SaveOrigBGruppeButton = button("SaveOrigBGruppeButton", 1);
    ResetBGruppeButton = button("ResetBGruppeButton", 1);
    auto* buttons = new QGridLayout;
    buttons->addWidget(ReadBGruppeButton, 0, 0);
    buttons->addWidget(SaveBGruppeButton, 0, 1);
    buttons->addWidget(ResetBGruppeButton, 1, 0);
    buttons->addWidget(SaveOrigBGruppeButton, 1, 1);

    connect(ReadBGruppeButton, &QPushButton::clicked, this, [this] { ReadBGruppeButtonClick(); });
    for (QPushButton* b : {SaveBGruppeButton, SaveOrigBGruppeButton})
        connect(b, &QPushButton::clicked, this, [this, b] { SaveBGruppeButtonClick(b); });
    connect(ResetBGruppeButton, &QPushButton::clicked, this, [this] { ResetBGruppeButtonClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BGruppenControl, 1);
    layout->addWidget(BGruppenSourceLabel);
    layout->addWidget(BGruppenMemo);
    layout->addLayout(buttons);
    ShowDataSetState();
}

// Creates a grid over the core's cells and connects its clicks. The cells are looked up by the
// layout's tag and dereferenced at once, so that tag must name a grid in ws.bgruppen.grids.
TGridView* BGruppenPage::MakeGrid(const TBGruppenGridLayout& layout) {
    const TStringGrid* cells = ws.bgruppen.grids.ByTag(layout.tag);
    // Row 0 holds the captions in every grid; it is shown as part of the fixed cells.
    auto* model = new TStringGridModel(*cells, layout.fixedCols, std::max(layout.fixedRows, 1));
    auto* grid = new TGridView(QString::fromStdString(layout.name), model);
    // The model has to exist before its view, so it gets its parent afterwards; from then on it is
    // deleted with the grid.
    model->setParent(grid);
    SetTag(grid, layout.tag);
    using Handler = void (BGruppenPage::*)(TGridView*, int, int);
    // The default serves the tags below 100 that are not picked out next. From 100 on, the last
    // two digits give the kind: 302 leaves 2 and gets PionierGrid1MouseUp, 304 leaves 4 and gets
    // PionierGrid4MouseUp, and 5 to 7 fall to the default case.
    Handler handler = &BGruppenPage::ErzGridMouseUp;
    if (layout.tag == kBedarfsGridTag) {
        handler = &BGruppenPage::BedarfsGridMouseUp;
    } else if (layout.tag == kInfrastrukturGridTag) {
        handler = &BGruppenPage::InfrastrukturGridMouseUp;
    } else if (layout.tag >= 100) {
        switch (layout.tag % 100) {
            case 1:
            case 2:
                handler = &BGruppenPage::PionierGrid1MouseUp;
                break;
            case 3:
                handler = &BGruppenPage::PionierGrid3MouseUp;
                break;
            case 4:
                handler = &BGruppenPage::PionierGrid4MouseUp;
                break;
            default:
                handler = &BGruppenPage::PionierGrid5MouseUp;
                break;
        }
    }
    // A left-button mouse-up on a cell (or Return on the current cell) edits it.
    connect(grid, &TGridView::MouseUp, this,
            [this, grid, handler](int col, int row, Qt::MouseButton button) {
                if (button == Qt::LeftButton && col >= 0)
                    (this->*handler)(grid, col, row);
            });
    return grid;
}

void BGruppenPage::BuildGroupTab(int group) {
    const auto& g = groupGrids[static_cast<size_t>(group)];
    // The two needs grids side by side, the header values beside VermehrTab, then the three
    // satisfaction tables.
    auto* layout = new QGridLayout(tabContents[static_cast<size_t>(group)]);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(8);
    const Qt::Alignment topLeft = Qt::AlignLeft | Qt::AlignTop;
    layout->addWidget(g[0], 0, 0, topLeft);
    layout->addWidget(g[1], 0, 1, topLeft);
    layout->addWidget(g[2], 1, 0, topLeft);
    layout->addWidget(g[3], 1, 1, topLeft);
    // The indexes 4, 5 and 6 land in rows 2, 3 and 4, below the two rows of pairs, and span both
    // columns.
    for (int k = 4; k < kGroupGridKinds; ++k)
        layout->addWidget(g[static_cast<size_t>(k)], k - 2, 0, 1, 2, topLeft);
    // The first row and column behind the grids are empty and take the spare room, so the grids
    // stay together at the top left.
    layout->setRowStretch(kGroupGridKinds - 2, 1);
    layout->setColumnStretch(2, 1);
}

void BGruppenPage::BuildSettingsTab() {
    // Four columns of about the same height, the long stage table last.
    auto* row = new QHBoxLayout(tabContents[kSettingsTab]);
    row->setSpacing(16);
    row->addLayout(Column({ErzGrid, BaumaterialGrid}));
    row->addLayout(Column({WAffenGrid, WissenGrid}));
    row->addLayout(Column({RohstoffGrid}));
    row->addLayout(Column({BaustufenGrid}));
    row->addStretch();
}

TGridView* BGruppenPage::GridByTag(int tag) const {
    for (TGridView* grid : grids_)
        if (Tag(grid) == tag)
            return grid;
    return nullptr;
}

void BGruppenPage::RefreshAllGrids() {
    for (TGridView* grid : grids_)
        grid->GridModel()->Refresh();
}

void BGruppenPage::ShowBGruppenMemo() {
    const TextList& lines = ws.bgruppen.BGruppenMemo;
    // New lines behind the shown ones are appended; anything else (a help text replaced the
    // lines) shows the memo anew from its top.
    const bool appended = shownMemo_.size() <= lines.size() &&
                          std::equal(shownMemo_.begin(), shownMemo_.end(), lines.begin());
    // Nothing new to show: returning here leaves the user's scroll position alone.
    if (appended && shownMemo_.size() == lines.size())
        return;
    if (!appended) {
        BGruppenMemo->clear();
        shownMemo_.clear();
    }
    // With 3 lines shown and 5 in the core, only the last two are added. After a clear shownMemo_
    // is empty, so the loop starts at 0 and writes them all.
    for (size_t i = shownMemo_.size(); i < lines.size(); ++i)
        BGruppenMemo->appendPlainText(LocalizeMessage(lines[i]));
    // The core's lines are remembered, not their localized form, because the next call compares
    // them with the core's lines again.
    shownMemo_ = lines;
    QScrollBar* bar = BGruppenMemo->verticalScrollBar();
    bar->setValue(appended ? bar->maximum() : bar->minimum());
}

// The filling is done by the core function of the same name. This member hides it inside the
// class, so the call has to be qualified; without that the method would call itself.
void BGruppenPage::FillBGruppenGrids(int mode) {
    ::gw::FillBGruppenGrids(ws.ForBGruppen(), mode);
    RefreshAllGrids();
    ShowBGruppenMemo();
    ShowDataSetState();
}

void BGruppenPage::ShowDataSetState() {
    const TBGruppenState& s = ws.bgruppen;
    QString text = s.sourceFile.empty() ? tr("Data set: the original values")
                                        : tr("Data set: %1").arg(ToQ(s.sourceFile));
    if (s.modified)
        text += tr(" — modified, not saved");
    BGruppenSourceLabel->setText(text);
    BGruppenSourceLabel->setToolTip(ToQ(s.sourceFile));
    // Announces changes of the flag, not calls: several edits in a row emit the signal once, and
    // the next one comes when the flag goes back to false.
    if (shownModified_ != s.modified) {
        shownModified_ = s.modified;
        emit ModifiedChanged(s.modified);
    }
}

// The text in what completes the question, as in "Save them before reading another file?", so
// callers pass a phrase and not a sentence.
bool BGruppenPage::ConfirmDiscard(const QString& what) {
    if (!ws.bgruppen.modified)
        return true;
    QMessageBox box(QMessageBox::Question, QStringLiteral("Gildwerk"),
                    tr("The population-group data have unsaved changes.\n"
                       "Save them before %1?")
                        .arg(what),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName("UnsavedBGruppenBox");
    box.setDefaultButton(QMessageBox::Save);
    // Escape or closing the box counts as Cancel, which makes the caller stop.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            // This opens the save dialog of the button for the working data. The handler returns
            // nothing, so the outcome is read from the modified flag.
            SaveBGruppeButtonClick(SaveBGruppeButton);
            return !ws.bgruppen.modified;  // a cancelled or failed save keeps the edits
        case QMessageBox::Discard:
            return true;
        default:
            return false;
    }
}

// --- Editing ------------------------------------------------------------------------------

void BGruppenPage::ErzGridMouseUp(TGridView* grid, int col, int row) {
    // This handler and the six after it forward unchanged to GridMouseUp. The core tells the grids
    // apart by the tag that is passed on there, not by the handler.
    GridMouseUp(grid, col, row);
}
void BGruppenPage::PionierGrid1MouseUp(TGridView* grid, int col, int row) {
    GridMouseUp(grid, col, row);
}
void BGruppenPage::PionierGrid3MouseUp(TGridView* grid, int col, int row) {
    GridMouseUp(grid, col, row);
}
void BGruppenPage::PionierGrid4MouseUp(TGridView* grid, int col, int row) {
    GridMouseUp(grid, col, row);
}
void BGruppenPage::PionierGrid5MouseUp(TGridView* grid, int col, int row) {
    GridMouseUp(grid, col, row);
}
void BGruppenPage::BedarfsGridMouseUp(TGridView* grid, int col, int row) {
    GridMouseUp(grid, col, row);
}
void BGruppenPage::InfrastrukturGridMouseUp(TGridView* grid, int col, int row) {
    GridMouseUp(grid, col, row);
}

// Runs one edit from click to stored value. The return statements inside the lambda leave only the
// lambda, so the refresh at the end also runs for a click that opens no dialog but may have
// written help or log lines.
void BGruppenPage::GridMouseUp(TGridView* grid, int col, int row) {
    RunAction(this, [&] {
        const TGridEdit edit = BGruppenGridClick(ws.ForBGruppen(), Tag(grid), col, row);
        if (edit.setup == TInputSetup::None)
            return;
        // inputForm_ is a QPointer: it is null before SetInputForm and again once the dialog has
        // been destroyed.
        TInputForm* input = inputForm_;
        if (!input)
            throw std::logic_error("The input dialog does not exist.");
        SetupInput(*input, edit);
        // The click log and help lines are on screen while the dialog asks.
        ShowBGruppenMemo();
        // The edit goes to the core only when Execute returns true; otherwise no value is stored.
        if (input->Execute())
            ApplyBGruppenEdit(ws.ForBGruppen(), edit, input->result);
    });
    // An edit rewrites only cells of its own grid.
    grid->GridModel()->Refresh();
    ShowBGruppenMemo();
    ShowDataSetState();
}

// Hands the dialog the parts of the edit that belong to its setup: text for Plain, the list kind
// and item for List, all of these for ValueAndList, two values with their masks for Bonus and
// three values for Triple. The remaining fields are not read, so a new setup must name here what
// it needs.
void BGruppenPage::SetupInput(TInputForm& input, const TGridEdit& edit) {
    switch (edit.setup) {
        case TInputSetup::Plain:
            input.SetupListInput(true, false, 0, -1);
            input.SetInputText(edit.text);
            break;
        case TInputSetup::List:
            input.SetupListInput(false, true, edit.listKind, edit.itemIndex);
            break;
        case TInputSetup::ValueAndList:
            input.SetupListInput(false, false, edit.listKind, edit.itemIndex);
            input.SetInputText(edit.text);
            break;
        case TInputSetup::Bonus:
            input.SetupBonusInput(edit.values[0], edit.values[1], edit.masks[0], edit.masks[1]);
            break;
        case TInputSetup::Triple:
            input.SetupTripleInput(edit.values[0], edit.values[1], edit.values[2]);
            break;
        // GridMouseUp returns before this case can arise; it completes the switch.
        case TInputSetup::None:
            break;
    }
}

// --- Buttons ------------------------------------------------------------------------------

void BGruppenPage::ReadBGruppeButtonClick() {
    // Asked before the open dialog appears. If the user chooses to save, the save dialog runs
    // first, and cancelling it also ends the read.
    if (!ConfirmDiscard(tr("reading another file")))
        return;
    RunAction(this, [this] {
        // The main window's open dialog, set up for this file and given back as it was, so
        // that the container's open finds its own filter again.
        QFileDialog& dialog = openDialog_();
        // The member initializers take the dialog's state when restore is created, and the
        // destructor puts it back on every way out of the lambda: a cancelled dialog, a finished
        // load or an exception. The member d must stay first, because members are initialized in
        // declaration order and the others read from it.
        struct Restore {
            QFileDialog& d;
            QStringList filters = d.nameFilters();
            QString filter = d.selectedNameFilter();
            QString suffix = d.defaultSuffix();
            QString title = d.windowTitle();
            QDir directory = d.directory();
            QStringList selected = d.selectedFiles();
            ~Restore() {
                // The list goes back before the selected filter, since a filter can only be
                // selected if it is in the list.
                d.setNameFilters(filters);
                d.selectNameFilter(filter);
                d.setDefaultSuffix(suffix);
                d.setWindowTitle(title);
                d.setDirectory(directory);
                d.selectFile(selected.isEmpty() ? QString() : selected.first());
            }
        } restore{dialog};
        dialog.setNameFilter("Datafiles (*.dat)");
        dialog.setDefaultSuffix("txt");
        // The ampersand marks the shortcut key in a button text and would be out of place in a
        // window title.
        dialog.setWindowTitle(ReadBGruppeButton->text().remove('&'));
        dialog.setDirectory(ToQ(ws.settings.paths.bgruppen));
        dialog.selectFile("BGruppen.dat");
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        const QString file = dialog.selectedFiles().first();
        LoadBGruppenFile(ws.ForBGruppen(), PathFromUtf8(ToUtf8(file)));
    });
    // A read that stopped at a bad value keeps what it read; the grids show the core's cells.
    RefreshAllGrids();
    ShowBGruppenMemo();
    ShowDataSetState();
}

// Serves both save buttons and also ConfirmDiscard, which passes the button for the working data.
// The dialog is local, so unlike the shared open dialog it needs no restoring.
void BGruppenPage::SaveBGruppeButtonClick(QPushButton* button) {
    RunAction(this, [this, button] {
        QFileDialog dialog(this);
        dialog.setObjectName("SaveDialog1");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter("Datafiles (*.dat)");
        dialog.setDefaultSuffix("dat");
        dialog.setWindowTitle(button->text().remove('&'));
        dialog.setDirectory(ToQ(ws.settings.paths.bgruppen));
        dialog.selectFile("BGruppen.dat");
        // The test for an empty selection protects the call of first() below.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        SaveBGruppenFile(ws.ForBGruppen(), PathFromUtf8(ToUtf8(dialog.selectedFiles().first())),
                         Tag(button));
    });
    ShowBGruppenMemo();
    ShowDataSetState();
}

// Resets the data before filling the grids, so that an exception from the reset skips the fill.
// The core's fill function is called directly to keep it inside RunAction; the three calls after
// it do what the page's own FillBGruppenGrids would do next.
void BGruppenPage::ResetBGruppeButtonClick() {
    if (!ConfirmDiscard(tr("resetting to the original values")))
        return;
    RunAction(this, [this] {
        ResetBGruppenData(ws.ForBGruppen(), false);
        ::gw::FillBGruppenGrids(ws.ForBGruppen(), 1);
    });
    RefreshAllGrids();
    ShowBGruppenMemo();
    ShowDataSetState();
}

}  // namespace gw
