/*
 * Lays out a form with the item's ID, a table of one row per graphics group and a block list, then
 * leaves its content to the binder. The constructor gives the controls their objectNames, and
 * ShowDetails passes the details to the binder, which finds the controls by those names. The
 * export button only raises a signal; the page writes no files itself.
 */
#include "itemview/ui/MergePage.h"

#include "session/Workspace.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace gw {

MergePage::MergePage(Workspace& workspace) : QWidget(nullptr), ws(workspace) {
    setObjectName("TabSheet13");
    auto* layout = new QVBoxLayout(this);

    auto* idRow = new QHBoxLayout;
    ObjectAdrEntryPanel4 = new TPanel("ObjectAdrEntryPanel4");
    ObjectAdrEntryPanel4->SetNumeric();
    idRow->addWidget(new QLabel("ID:"));
    idRow->addWidget(ObjectAdrEntryPanel4);
    idRow->addStretch();
    layout->addLayout(idRow);

    FormatLabel = MakeLabel("FormatLabel", "", this);
    layout->addWidget(FormatLabel);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    const char* heads[] = {"", "Blöcke", "Spalten (X)", "Zeilen (Y)",
                           "", "Breite", "Höhe",        "Titel"};
    // Columns 0 and 4 have no heading: they hold the row's own label and the total size label.
    for (int c = 0; c < 8; ++c)
        grid->addWidget(new QLabel(heads[c]), 0, c);
    struct Row {
        char letter;
        QLabel** label;
        const char* labelName;
        QLabel** total;
        TPanel** num;
        TPanel** x;
        TPanel** y;
        TPanel** sizeX;
        TPanel** sizeY;
        TPanel** name;
    };
    // The rows hold addresses of the members, which are still unset at this point; the loop below
    // creates each widget and stores it through them. The letter completes the names, so 'S' gives
    // TotalSizeS, MergeNumPanelS, SizeXS and so on.
    const Row rows[3] = {
        {'N', &Zoom0Label37, "Zoom0Label37", &TotalSizeN, &MergeNumPanelN, &MergeXPanelN,
         &MergeYPanelN, &SizeXN, &SizeYN, &MergeNamePanelN},
        {'S', &Zoom0Label38, "Zoom0Label38", &TotalSizeS, &MergeNumPanelS, &MergeXPanelS,
         &MergeYPanelS, &SizeXS, &SizeYS, &MergeNamePanelS},
        {'E', &Zoom0Label39, "Zoom0Label39", &TotalSizeE, &MergeNumPanelE, &MergeXPanelE,
         &MergeYPanelE, &SizeXE, &SizeYE, &MergeNamePanelE},
    };
    // Grid row 0 is taken by the headings, so the groups fill rows 1 to 3.
    int r = 1;
    for (const Row& row : rows) {
        const QString g(row.letter);
        *row.label = MakeLabel(row.labelName, "", this);
        *row.total = MakeLabel("TotalSize" + g, "", this);
        *row.num = new TPanel("MergeNumPanel" + g);
        *row.x = new TPanel("MergeXPanel" + g);
        *row.y = new TPanel("MergeYPanel" + g);
        *row.sizeX = new TPanel("SizeX" + g);
        *row.sizeY = new TPanel("SizeY" + g);
        *row.name = new TPanel("MergeNamePanel" + g, nullptr, 220);
        (*row.name)->SetAlignment(Qt::AlignLeft);
        // This list copies the pointers, so it can only be formed after the panels have been
        // created. The name panel is left out because it holds text.
        for (TPanel* number : {*row.num, *row.x, *row.y, *row.sizeX, *row.sizeY})
            number->SetNumeric();
        grid->addWidget(*row.label, r, 0);
        grid->addWidget(*row.num, r, 1);
        grid->addWidget(*row.x, r, 2);
        grid->addWidget(*row.y, r, 3);
        grid->addWidget(*row.total, r, 4);
        grid->addWidget(*row.sizeX, r, 5);
        grid->addWidget(*row.sizeY, r, 6);
        grid->addWidget(*row.name, r, 7);
        ++r;
    }
    // The title column takes the spare width, as names vary in length while the numbers stay
    // short.
    grid->setColumnStretch(7, 1);
    layout->addLayout(grid);

    SaveSheetButton = new QPushButton("Sprite-Sheets exportieren");
    SaveSheetButton->setObjectName("SaveSheetButton");
    SaveSheetButton->setToolTip(
        "Schreibt je Grafikgruppe des Objekts ein Sprite-Sheet (ID-sheet.png) in diesem Raster "
        "mit Rahmenliste (ID-sheet.json) in die Grafikverzeichnisse");
    // The click is passed straight on as SaveSheetsRequested; the export happens in whatever is
    // connected to that signal.
    connect(SaveSheetButton, &QPushButton::clicked, this, &MergePage::SaveSheetsRequested);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(SaveSheetButton);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);

    MergeMemo = MakeMemo("MergeMemo", this);
    layout->addWidget(MergeMemo, 1);
}

void MergePage::ShowDetails(const TItemDetails& details) {
    // The binder collects the page's controls at the first call, so every control must exist by
    // the end of the constructor. Changing an objectName there cuts that control off from its
    // entry in the details.
    binder_.Bind(details);
}

}  // namespace gw
