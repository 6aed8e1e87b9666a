/*
 * Builds a column of two stacked tab controls, masks above and point lists below, and shows in it
 * pictures that are drawn elsewhere. While building, it enters the labels, panels and memos in the
 * shared TItemFields under fixed numbers, which is how they are filled later; the page controls,
 * picture boxes and colour panels stay members of the panel. Colours travel the other way:
 * MaskColours reads them from the palette and the two colour panels for the drawing, and
 * ShowPictures puts the finished pictures into the five boxes.
 */
#include "itemview/ui/MaskPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "itemview/ui/ItemFields.h"
#include "itemview/ui/ViewParts.h"

namespace gw {

// Both builders must run before the rest: they create the page controls added to the layout here,
// the colour panels that MaskColours reads and the boxes that ShowPictures fills. The first
// pictures are made from the background colour alone, before an item has been shown.
MaskPanel::MaskPanel(TItemFields& fields, QWidget* parent) : QWidget(parent) {
    setObjectName("ViewMasksColumn");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    BuildMaskPages(fields);
    BuildFirePages(fields);
    layout->addWidget(MasksPageControl);
    layout->addWidget(FirePageControl);
    layout->addStretch();
    ShowPictures(TMaskBoxes(MaskColours().background));
}

// Each table row holds the addresses of the members to fill, so one loop can build four pages that
// differ only in their numbers and targets.
void MaskPanel::BuildMaskPages(TItemFields& f) {
    MasksPageControl = NewTabs("MasksPageControl");
    struct MaskPage {
        const char* caption;
        int adr;    // ObjectAdrPanel / AdrLabel number
        int struc;  // StrucPanel / StrucLabel number
        TImageBox** box;
        QLabel** orientation;
    };
    // The numbers are indexes into the TItemFields arrays and also form the objectNames. The last
    // row gives AdrLabel13, ObjectAdrPanel13, StrucLabel6, StrucPanel6, the orientation label
    // StrucLabel6a and PaintBox4. AdrLabel has 14 slots, so 13 is the highest number it can take
    // here.
    const MaskPage pages[4] = {{"WALKMASK", 10, 3, &PaintBox1, &f.StrucLabel3a},
                               {"SHOTMASK", 11, 4, &PaintBox2, &f.StrucLabel4a},
                               {"OWNMASK", 12, 5, &PaintBox3, &f.StrucLabel5a},
                               {"HIGHMAP", 13, 6, &PaintBox4, &f.StrucLabel6a}};
    int boxNo = 1;
    for (const MaskPage& m : pages) {
        QWidget* page =
            NewTabPage(QString(m.caption).toLower() + "Tab", MasksPageControl, m.caption);
        // The labels and panels are created without a parent; the page becomes their parent once
        // this grid is added to the page's own layout below.
        auto* grid = new QGridLayout;
        PairGrid pairs(grid, 2);
        f.AdrLabel[m.adr] = MakeLabel(Num("AdrLabel", m.adr), "", nullptr);
        f.ObjectAdrPanel[m.adr] = NewPanel(Num("ObjectAdrPanel", m.adr));
        f.StrucLabel[m.struc] = MakeLabel(Num("StrucLabel", m.struc), "", nullptr);
        f.StrucPanel[m.struc] = NewPanel(Num("StrucPanel", m.struc));
        pairs.Add(f.AdrLabel[m.adr], f.ObjectAdrPanel[m.adr]);
        pairs.Add(f.StrucLabel[m.struc], f.StrucPanel[m.struc]);
        pairs.Finish();
        *m.orientation = MakeLabel(Num("StrucLabel", m.struc) + "a", "", nullptr);
        *m.box = new TImageBox(Num("PaintBox", boxNo++), QSize(200, 200), false);
        auto* layout = new QVBoxLayout(page);
        layout->addLayout(grid);
        layout->addWidget(*m.orientation);
        auto* row = new QHBoxLayout;
        row->addWidget(*m.box, 0, Qt::AlignTop);
        // The height map alone has a legend, in two labels to the right of its picture. On the
        // other three pages nothing is created for it.
        if (m.struc == 6) {
            f.StrucLabel6b = MakeLabel("StrucLabel6b", "", nullptr);
            f.StrucLabel6c = MakeLabel("StrucLabel6c", "", nullptr);
            auto* legend = new QVBoxLayout;
            legend->addWidget(f.StrucLabel6b);
            legend->addWidget(f.StrucLabel6c);
            legend->addStretch();
            row->addLayout(legend);
        }
        row->addStretch();
        layout->addLayout(row);
        layout->addStretch();
    }
}

namespace {

// Creates the panel, enters it under its number and returns it, so that the call can stand
// directly as the field of a caption/field pair.
TPanel* AdrPanel(TItemFields& f, int n) {
    return f.ObjectAdrPanel[n] = NewPanel(Num("ObjectAdrPanel", n));
}

// The label is created empty and entered in the fields, because its caption is set later through
// StrucLabel[n]; the "Pos.:" captions, in contrast, are fixed here.
void StrucPair(TItemFields& f, PairGrid& pairs, int n) {
    f.StrucLabel[n] = MakeLabel(Num("StrucLabel", n), "", nullptr);
    f.StrucPanel[n] = NewPanel(Num("StrucPanel", n));
    pairs.Add(f.StrucLabel[n], f.StrucPanel[n]);
}

}  // namespace

// CONPO2 and ENTRANCE with the combined picture, one above the other: the column stays
// narrow enough to sit beside the previews on a laptop screen.
QWidget* MaskPanel::BuildConnectionPage(TItemFields& f) {
    // FirePageControl must already exist when this runs, since the page is created for it.
    QWidget* page = NewTabPage("Conpo2Tab", FirePageControl, "CONPO2/ENTRANCE");
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    PairGrid pairs(grid, 2);
    pairs.Heading("CONPO2");
    pairs.Add("Pos.:", AdrPanel(f, 19));
    StrucPair(f, pairs, 11);
    pairs.Finish();
    layout->addLayout(grid);
    // Four orientations, and the entrances of a house: a few lines each; more scroll.
    f.Conpo2Memo = NewMemo("Conpo2Memo", 70);
    f.Conpo2Memo->setMaximumHeight(90);
    layout->addWidget(f.Conpo2Memo);
    auto* grid2 = new QGridLayout;
    PairGrid pairs2(grid2, 2);
    pairs2.Heading("ENTRANCE");
    pairs2.Add("Pos.:", AdrPanel(f, 21));
    StrucPair(f, pairs2, 13);
    pairs2.Finish();
    layout->addLayout(grid2);
    f.EntranceMemo = NewMemo("EntranceMemo", 70);
    f.EntranceMemo->setMaximumHeight(90);
    layout->addWidget(f.EntranceMemo);

    // This box is larger than the mask boxes, 240 pixels square against 200, and shows the fifth
    // picture of TMaskBoxes.
    PaintBox5 = new TImageBox("PaintBox5", QSize(240, 240), false);
    layout->addWidget(PaintBox5, 0, Qt::AlignLeft);
    auto* colours = new QGridLayout;
    ConpoColorPanel = NewPanel("ConpoColorPanel", 40);
    // These two start colours are not just decoration: MaskColours reads them back from the
    // panels, so changing a panel's colour changes what the next drawing is given.
    ConpoColorPanel->SetColor(QColor(0, 255, 255));
    // The tags 0 and 1 tell the two colour panels apart without comparing pointers or names.
    SetTag(ConpoColorPanel, 0);
    EntranceColorPanel = NewPanel("EntranceColorPanel", 40);
    EntranceColorPanel->SetColor(QColor(255, 0, 255));
    SetTag(EntranceColorPanel, 1);
    f.StrucLabel[16] = MakeLabel("StrucLabel16", "", nullptr);
    f.StrucLabel[17] = MakeLabel("StrucLabel17", "", nullptr);
    colours->addWidget(new QLabel("CONPO2"), 0, 0);
    colours->addWidget(ConpoColorPanel, 0, 1);
    colours->addWidget(f.StrucLabel[16], 0, 2);
    colours->addWidget(new QLabel("ENTRANCE"), 1, 0);
    colours->addWidget(EntranceColorPanel, 1, 1);
    colours->addWidget(f.StrucLabel[17], 1, 2);
    // The label column takes the spare width, so the captions and colour panels stay together on
    // the left.
    colours->setColumnStretch(2, 1);
    layout->addLayout(colours);
    layout->addStretch();
    return page;
}

// The connection page is built first and so comes before the point lists. The four plain point
// lists share a loop; WPLANE and HAEUSER are built separately because they have extra panels
// between the position and the memo.
void MaskPanel::BuildFirePages(TItemFields& f) {
    FirePageControl = NewTabs("FirePageControl");
    BuildConnectionPage(f);

    // The point lists.
    struct PointPage {
        const char* caption;
        int adr;
        int struc;
        QPlainTextEdit** memo;
        const char* memoName;
    };
    // The position number and the structure number run independently: SCHUSS uses ObjectAdrPanel16
    // with StrucPanel7, FIREPOS uses 14 with 8.
    const PointPage points[4] = {{"SCHUSS", 16, 7, &f.SchussMemo, "SchussMemo"},
                                 {"FIREPOS", 14, 8, &f.FirePosMemo, "FirePosMemo"},
                                 {"FIRE", 17, 9, &f.FireMemo, "FireMemo"},
                                 {"AUSPOS", 18, 10, &f.AusposMemo, "AusposMemo"}};
    for (const PointPage& p : points) {
        QWidget* page =
            NewTabPage(QString(p.caption).toLower() + "Tab", FirePageControl, p.caption);
        auto* grid = new QGridLayout;
        PairGrid pairs(grid, 2);
        pairs.Add("Pos.:", AdrPanel(f, p.adr));
        StrucPair(f, pairs, p.struc);
        pairs.Finish();
        *p.memo = NewMemo(p.memoName, 200);
        auto* layout = new QVBoxLayout(page);
        layout->addLayout(grid);
        // With stretch factor 1 the memo takes the height left over by the grid, so no trailing
        // stretch is added as on the mask pages.
        layout->addWidget(*p.memo, 1);
    }

    {
        QWidget* page = NewTabPage("wplaneTab", FirePageControl, "WPLANE");
        auto* grid = new QGridLayout;
        PairGrid pairs(grid, 2);
        pairs.Add("Pos.:", AdrPanel(f, 20));
        StrucPair(f, pairs, 12);
        // Numbering starts at 1, as in the other numbered fields: slot 0 of the three stays null.
        for (int i = 1; i <= 2; ++i) {
            f.ObjectWplanePanel[i] = NewPanel(Num("ObjectWplanePanel", i));
            pairs.Add(QString("Integer %1:").arg(i), f.ObjectWplanePanel[i]);
        }
        pairs.Finish();
        f.WPlaneMemo = NewMemo("WPlaneMemo", 200);
        auto* layout = new QVBoxLayout(page);
        layout->addLayout(grid);
        layout->addWidget(f.WPlaneMemo, 1);
    }
    {
        QWidget* page = NewTabPage("haeuserTab", FirePageControl, "HAEUSER");
        auto* grid = new QGridLayout;
        PairGrid pairs(grid, 2);
        pairs.Add("Pos.:", AdrPanel(f, 23));
        f.ObjectHaeuserPanel = NewPanel("ObjectHaeuserPanel");
        pairs.Add("Größe:", f.ObjectHaeuserPanel);
        pairs.Finish();
        f.HaeuserMemo = NewMemo("HaeuserMemo", 200);
        auto* layout = new QVBoxLayout(page);
        layout->addLayout(grid);
        layout->addWidget(f.HaeuserMemo, 1);
    }
}

// The two controls stand one above the other, so the wider tab bar decides and the widths are not
// added. With tab bars of 310 and 420 pixels, margins of 4 on each side and a frame of 1, the
// result is 420 + 8 + 2 = 430.
int MaskPanel::WidthForAllTabs() const {
    int tabs = 0;
    for (const QTabWidget* control : {MasksPageControl, FirePageControl})
        tabs = std::max(tabs, control->tabBar()->sizeHint().width());
    const QMargins margins = layout()->contentsMargins();
    return tabs + margins.left() + margins.right() +
           2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
}

// --- Masks, height map, connection picture -----------------------------------------------

TMaskColours MaskPanel::MaskColours() const {
    // Read afresh at each call, so the result follows the current palette and panel colours;
    // pictures already shown keep theirs until they are drawn again and passed to ShowPictures.
    TMaskColours colours;
    colours.background = ToRgba(palette().color(QPalette::Button));
    colours.conpo = ToRgba(ConpoColorPanel->Color());
    colours.entrance = ToRgba(EntranceColorPanel->Color());
    return colours;
}

// The order of this array is the order of boxes.paintBox: index 0 goes to PaintBox1 and index 4 to
// PaintBox5.
void MaskPanel::ShowPictures(const TMaskBoxes& boxes) {
    TImageBox* const shown[5] = {PaintBox1, PaintBox2, PaintBox3, PaintBox4, PaintBox5};
    for (size_t k = 0; k < 5; ++k)
        shown[k]->SetPicture(ToQImage(boxes.paintBox[k]));
}

}  // namespace gw
