/*
 * Builds the pages that show an item's fields and fills their type lists. Each builder makes the
 * widgets, lays them out in label and value pairs, stores the pointers in the shared TItemFields
 * and returns a page without a parent, which the caller has to place. The position panels share
 * one numbered array in which each builder uses numbers of its own, 24 to 44 belonging to the
 * three group pages. FillTypeLists writes through the stored combo box pointers, so the version
 * and colours pages must be built before it is called.
 */
#include "itemview/ui/DetailPages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/TextLists.h"
#include "itemview/ui/ItemFields.h"
#include "itemview/ui/ViewParts.h"

namespace gw {

namespace {
constexpr int kSingleWidth = 100;  // a panel of a single: "-12345.678900" and its frame
}  // namespace

// Builds the line with the entry's position, size, integer and ID, and the error text below them.
// The box gets no object name, unlike the pages.
QWidget* BuildEntryLine(TItemFields& f) {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    PairGrid pairs(grid, 4);
    f.AdrLabel[1] = MakeLabel("AdrLabel1", "", nullptr);
    f.ObjectAdrPanel[1] = NewPanel("ObjectAdrPanel1");
    pairs.Add(f.AdrLabel[1], f.ObjectAdrPanel[1]);
    for (int i = 1; i <= 3; ++i)
        f.ObjectAdrEntryPanel[i] = NewPanel(Num("ObjectAdrEntryPanel", i));
    pairs.Add("Größe:", f.ObjectAdrEntryPanel[1]);
    pairs.Add("Integer 1:", f.ObjectAdrEntryPanel[2]);
    pairs.Add("ID:", f.ObjectAdrEntryPanel[3]);
    f.ErrorLabel = MakeLabel("ErrorLabel", "", nullptr);
    QPalette pal = f.ErrorLabel->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    f.ErrorLabel->setPalette(pal);
    f.ErrorLabel->setWordWrap(true);
    f.ErrorLabel->hide();  // shown for an item with a block error
    // Put straight into the grid instead of through pairs: row 1, across the eight columns that
    // four pairs of label and panel take up. A fifth pair above would need this row.
    grid->addWidget(f.ErrorLabel, 1, 0, 1, 8);
    pairs.Finish();
    return box;
}

// Builds the page of the 33 head fields. Position and structure come first in a row of their own;
// the labels are made with empty text.
QWidget* BuildHeadPage(TItemFields& f) {
    auto* page = new QWidget;
    page->setObjectName("HeadTab");
    auto* grid = new QGridLayout(page);
    PairGrid pairs(grid, 3);
    f.AdrLabel[3] = MakeLabel("AdrLabel3", "", nullptr);
    f.ObjectAdrPanel[3] = NewPanel("ObjectAdrPanel3");
    f.StrucLabel[1] = MakeLabel("StrucLabel1", "", nullptr);
    f.StrucPanel[1] = NewPanel("StrucPanel1");
    pairs.Add(f.AdrLabel[3], f.ObjectAdrPanel[3]);
    pairs.Add(f.StrucLabel[1], f.StrucPanel[1]);
    // The grid is three pairs wide and only two are placed so far. Without the new row field 1
    // would take the third place and shift the columns.
    pairs.NewRow();
    // Three columns of eleven fields, numbered down each column.
    for (int i = 1; i <= 33; ++i) {
        f.HeadLabel[i] = MakeLabel(Num("HeadLabel", i), "", nullptr);
        f.ObjectHeadPanel[i] = NewPanel(Num("ObjectHeadPanel", i), 80);
    }
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 3; ++c) {
            // The grid fills row by row while the numbers run down: row 0 gets 1, 12 and 23, row 1
            // gets 2, 13 and 24, the last row 11, 22 and 33.
            const int i = 1 + c * 11 + r;
            pairs.Add(f.HeadLabel[i], f.ObjectHeadPanel[i]);
        }
    pairs.Finish();
    return page;
}

// Same layout as the head page, but with 32 fields, so the last place of the third column stays
// empty.
QWidget* BuildProd3Page(TItemFields& f) {
    auto* page = new QWidget;
    page->setObjectName("Prod3Tab");
    auto* grid = new QGridLayout(page);
    PairGrid pairs(grid, 3);
    f.AdrLabel[5] = MakeLabel("AdrLabel5", "", nullptr);
    f.ObjectAdrPanel[5] = NewPanel("ObjectAdrPanel5");
    f.StrucLabel[2] = MakeLabel("StrucLabel2", "", nullptr);
    f.StrucPanel[2] = NewPanel("StrucPanel2");
    pairs.Add(f.AdrLabel[5], f.ObjectAdrPanel[5]);
    pairs.Add(f.StrucLabel[2], f.StrucPanel[2]);
    pairs.NewRow();
    for (int i = 1; i <= 32; ++i) {
        f.Prod3Label[i] = MakeLabel(Num("Prod3Label", i), "", nullptr);
        f.ObjectProd3Panel[i] = NewPanel(Num("ObjectProd3Panel", i), 80);
    }
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 3; ++c) {
            const int i = 1 + c * 11 + r;
            // Row 10 of the third column works out as 1 + 22 + 10 = 33, for which no label or
            // panel was made.
            if (i <= 32)
                pairs.Add(f.Prod3Label[i], f.ObjectProd3Panel[i]);
        }
    pairs.Finish();
    return page;
}

// Gathers four short chunks on one page, each under its own heading. ProdTypeComboBox stays empty
// here until FillTypeLists runs.
QWidget* BuildVersionPage(TItemFields& f) {
    auto* page = new QWidget;
    page->setObjectName("VersionTab");
    auto* grid = new QGridLayout(page);
    PairGrid pairs(grid, 3);

    pairs.Heading("VERSION2");
    f.AdrLabel[2] = MakeLabel("AdrLabel2", "", nullptr);
    f.ObjectAdrPanel[2] = NewPanel("ObjectAdrPanel2");
    pairs.Add(f.AdrLabel[2], f.ObjectAdrPanel[2]);
    pairs.NewRow();
    for (int i = 1; i <= 8; ++i)
        f.ObjectVerPanel[i] = NewPanel(Num("ObjectVerPanel", i), 80);
    // Panels 1..4 show Word0..Word3, panels 5..8 Integer0..Integer3.
    for (int i = 0; i < 4; ++i) {
        // Each row pairs a word with the integer of the same index: row 0 uses panels 1 and 5, row
        // 3 panels 4 and 8. The labels count from 0, the panels from 1.
        pairs.Add(QString("Word %1:").arg(i), f.ObjectVerPanel[1 + i]);
        pairs.Add(QString("Integer %1:").arg(i), f.ObjectVerPanel[5 + i]);
        pairs.NewRow();
    }

    pairs.Heading("PRODTYPE");
    f.AdrLabel[4] = MakeLabel("AdrLabel4", "", nullptr);
    f.ObjectAdrPanel[4] = NewPanel("ObjectAdrPanel4");
    pairs.Add(f.AdrLabel[4], f.ObjectAdrPanel[4]);
    f.ProdTypeComboBox = NewCombo("ProdTypeComboBox");
    pairs.Add("", f.ProdTypeComboBox, 2);

    pairs.Heading("BAUSAMPLE");
    f.AdrLabel[9] = MakeLabel("AdrLabel9", "", nullptr);
    f.ObjectAdrPanel[9] = NewPanel("ObjectAdrPanel9");
    pairs.Add(f.AdrLabel[9], f.ObjectAdrPanel[9]);
    f.ObjectBausamplePanel = NewTextPanel("ObjectBausamplePanel", 220);
    pairs.Add("", f.ObjectBausamplePanel, 2);

    pairs.Heading("OBJECTPOS");
    f.ObjectAdrPanel[15] = NewPanel("ObjectAdrPanel15");
    f.ObjectSizePanel = NewPanel("ObjectSizePanel");
    pairs.Add("Pos.:", f.ObjectAdrPanel[15]);
    pairs.Add("Größe:", f.ObjectSizePanel);
    pairs.Finish();
    return page;
}

QWidget* BuildColorsPage(TItemFields& f) {
    auto* page = new QWidget;
    page->setObjectName("ColorsTab");
    auto* grid = new QGridLayout(page);
    PairGrid pairs(grid, 3);
    // Lays out one chunk: heading, position panel and one or two combo boxes. With withLabel the
    // position gets a numbered label kept in f, otherwise the fixed text "Pos.:", and the AdrLabel
    // entry of that number is not touched.
    auto typeRow = [&](const char* chunk, int adrNo, bool withLabel, QComboBox* a, QComboBox* b) {
        pairs.Heading(chunk);
        f.ObjectAdrPanel[adrNo] = NewPanel(Num("ObjectAdrPanel", adrNo));
        if (withLabel) {
            f.AdrLabel[adrNo] = MakeLabel(Num("AdrLabel", adrNo), "", nullptr);
            pairs.Add(f.AdrLabel[adrNo], f.ObjectAdrPanel[adrNo]);
        } else {
            pairs.Add("Pos.:", f.ObjectAdrPanel[adrNo]);
        }
        pairs.Add("", a, 2);
        if (b) {
            pairs.NewRow();
            // An empty widget fills the first place, so that the second combo box stands below the
            // first and not below the position.
            pairs.Add("", new QWidget);
            pairs.Add("", b, 2);
        }
    };
    // The combo boxes must exist before the typeRow calls, which take the pointers by value.
    f.InframinTypeComboBox = NewCombo("InframinTypeComboBox");
    f.ForschTypeComboBox = NewCombo("ForschTypeComboBox");
    f.WareTypeComboBox1 = NewCombo("WareTypeComboBox1");
    f.WareTypeComboBox2 = NewCombo("WareTypeComboBox2");
    f.RohTypeComboBox1 = NewCombo("RohTypeComboBox1");
    f.RohTypeComboBox2 = NewCombo("RohTypeComboBox2");
    typeRow("INFRAMIN", 6, true, f.InframinTypeComboBox, nullptr);
    typeRow("FORSCHTYPE", 7, true, f.ForschTypeComboBox, nullptr);
    typeRow("WARE", 8, true, f.WareTypeComboBox1, f.WareTypeComboBox2);
    typeRow("ROHSTOFF", 45, false, f.RohTypeComboBox1, f.RohTypeComboBox2);

    pairs.Heading("COLORS");
    f.ObjectAdrPanel[22] = NewPanel("ObjectAdrPanel22");
    pairs.Add("Pos.:", f.ObjectAdrPanel[22]);
    pairs.NewRow();
    for (int i = 1; i <= 3; ++i) {
        f.ObjectColorsPanel[i] = NewPanel(Num("ObjectColorsPanel", i));
        // Panels 1 to 3 carry the labels "Wert 0:" to "Wert 2:".
        pairs.Add(QString("Wert %1:").arg(i - 1), f.ObjectColorsPanel[i]);
    }
    pairs.Finish();
    return page;
}

// Builds the page of one picture group: g is 0 for normal, 1 for shadow, 2 for effects, and must
// stay in that range because it indexes the name tables. The groups share this layout except for
// the first section; their panel numbers follow from g.
QWidget* BuildGroupPage(TItemFields& f, int g) {
    static const char* const kPageNames[3] = {"NormalTab", "ShadowTab", "EffectsTab"};
    auto* page = new QWidget;
    page->setObjectName(kPageNames[g]);
    auto* grid = new QGridLayout(page);
    // Three pairs a row: a single's six decimals need the room.
    PairGrid pairs(grid, 3);
    // Each group uses seven consecutive numbers, adr to adr + 6, so normal ends at 30, shadow at
    // 37 and effects at 44. An eighth position would run into the next group.
    const int adr = 24 + 7 * g;  // first position panel of the group: 24, 31, 38
    // Makes the panel, stores it in f and returns it, so that it can be placed in the same
    // expression.
    auto adrPanel = [&](int n) { return f.ObjectAdrPanel[n] = NewPanel(Num("ObjectAdrPanel", n)); };

    // The shadow group has no entry fields: it shows only its position and the value at +12, and
    // no ObjectEntry2Panel is made for it.
    if (g == 1) {
        pairs.Heading("SHADOW");
        pairs.Add("Pos.:", adrPanel(31));
        f.StrucPanel[14] = NewPanel("StrucPanel14");
        pairs.Add("+12:", f.StrucPanel[14]);
    } else {
        pairs.Heading("ENTRY");
        pairs.Add("Pos.:", adrPanel(adr));
        // Normal group: size 6, words 1, 2, singles 3..5; effects: size 7, words 8, 9,
        // singles 10..12.
        const int first = g == 0 ? 1 : 7;
        const int sizeNo = g == 0 ? 6 : 7;
        const int wordNo = g == 0 ? 1 : 8;
        for (int i = first; i < first + 6; ++i)
            f.ObjectEntry2Panel[i] =
                NewPanel(Num("ObjectEntry2Panel", i),
                         i >= wordNo + 2 && i <= wordNo + 4 ? kSingleWidth : 80);
        pairs.Add("Größe:", f.ObjectEntry2Panel[sizeNo]);
        pairs.Add("Word 1:", f.ObjectEntry2Panel[wordNo]);
        pairs.Add("Word 2:", f.ObjectEntry2Panel[wordNo + 1]);
        for (int s = 0; s < 3; ++s)
            pairs.Add(QString("Single %1:").arg(s + 1), f.ObjectEntry2Panel[wordNo + 2 + s]);
    }

    pairs.Heading("BODY2");
    pairs.Add("Pos.:", adrPanel(adr + 1));
    pairs.NewRow();
    // Fourteen panels a group: 1 to 14, 15 to 28 and 29 to 42. The first six are words, the other
    // eight singles; for effects, i = 6 gives panel 29 + 6 = 35, labelled "Single 1:".
    const int body = 1 + 14 * g;
    for (int i = 0; i < 14; ++i) {
        f.ObjectBody2Panel[body + i] =
            NewPanel(Num("ObjectBody2Panel", body + i), i < 6 ? 80 : kSingleWidth);
        pairs.Add(i < 6 ? QString("Word %1:").arg(i + 1) : QString("Single %1:").arg(i - 5),
                  f.ObjectBody2Panel[body + i]);
        if (i == 5)
            pairs.NewRow();
    }

    pairs.Heading("SOUND2, ANIM");
    pairs.Add("SOUND2:", adrPanel(adr + 2));
    pairs.Add("ANIM:", adrPanel(adr + 3));

    pairs.Heading("GFXDATA");
    pairs.Add("Pos.:", adrPanel(adr + 4));
    static const char* const kGfxPrefix[3] = {"ObjectGFXPanel", "SObjectGFXPanel",
                                              "EObjectGFXPanel"};
    static const char* const kGfxName[3] = {"ObjectRGFXPanel", "ObjectSGFXPanel",
                                            "ObjectEGFXPanel"};
    TPanel* gfxName = NewTextPanel(kGfxName[g], 200);
    pairs.Add("Name:", gfxName, 3);
    // A reference to the group's own array, so the loop below fills the member in f directly. It
    // uses entries 1 to 10 and leaves entry 0 alone.
    std::array<TPanel*, 11>& words = g == 0   ? f.ObjectGFXPanel
                                     : g == 1 ? f.SObjectGFXPanel
                                              : f.EObjectGFXPanel;
    for (int i = 1; i <= 10; ++i) {
        words[i] = NewPanel(Num(kGfxPrefix[g], i));
        pairs.Add(QString("Word %1:").arg(i), words[i]);
    }

    pairs.Heading("TEXTURES");
    // Zoom 0 has a numbered place in the position array (29, 36 or 43). Zoom 1 and 2 have none;
    // they take the same name with "a" or "b" added.
    TPanel* tex0 = adrPanel(adr + 5);
    const QString texName = Num("ObjectAdrPanel", adr + 5);
    TPanel* tex1 = NewPanel(texName + "a");
    TPanel* tex2 = NewPanel(texName + "b");
    pairs.Add("Zoom 0:", tex0);
    pairs.Add("Zoom 1:", tex1);
    pairs.Add("Zoom 2:", tex2);

    pairs.Heading("TITLE");
    pairs.Add("Pos.:", adrPanel(adr + 6));
    static const char* const kTitle[3] = {"ObjectTitlePanel", "ObjectsTitlePanel",
                                          "ObjecteTitlePanel"};
    TPanel* title = NewTextPanel(kTitle[g], 200);
    pairs.Add("Text:", title, 3);
    pairs.Finish();

    // These panels have separately named members for each group, so the pointers made above are
    // handed over here. A panel added to only one branch would leave the other groups' pointers
    // unset.
    if (g == 0) {
        f.ObjectAdrPanel29a = tex1, f.ObjectAdrPanel29b = tex2;
        f.ObjectRGFXPanel = gfxName, f.ObjectTitlePanel = title;
    } else if (g == 1) {
        f.ObjectAdrPanel36a = tex1, f.ObjectAdrPanel36b = tex2;
        f.ObjectSGFXPanel = gfxName, f.ObjectsTitlePanel = title;
    } else {
        f.ObjectAdrPanel43a = tex1, f.ObjectAdrPanel43b = tex2;
        f.ObjectEGFXPanel = gfxName, f.ObjecteTitlePanel = title;
    }
    return page;
}

// Builds the texture page of a group, with g as in BuildGroupPage: a table of six values for three
// zoom levels, and below it the group's memo.
QWidget* BuildTexturesPage(TItemFields& f, int g) {
    static const char* const kPageNames[3] = {"NTexturesTab", "STexturesTab", "ETexturesTab"};
    static const char* const kMemoNames[3] = {"BSHMemoN", "BSHMemoS", "BSHMemoE"};
    static const char* const kRows[6] = {"memory adress",      "structure size",
                                         "Anzahl BSH_ Blöcke", "word4, paletteSlot",
                                         "Bitmapsize x",       "Bitmapsize y"};
    auto* page = new QWidget;
    page->setObjectName(kPageNames[g]);
    auto* layout = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    for (int z = 0; z < 3; ++z)
        grid->addWidget(new QLabel(Num("Zoom ", z)), 0, 1 + z, Qt::AlignHCenter);
    for (int k = 1; k <= 6; ++k) {
        grid->addWidget(new QLabel(kRows[k - 1]), k, 0);
        for (int z = 0; z < 3; ++z) {
            // Numbers run down a zoom column, then to the next zoom, then to the next group: g =
            // 1, z = 2, k = 3 gives 18 + 12 + 3 = 33. The three pages together use 1 to 54 without
            // overlap.
            const int n = 18 * g + 6 * z + k;
            f.ZoomPanel[n] = NewPanel(Num("ZoomPanel", n), 96);
            grid->addWidget(f.ZoomPanel[n], k, 1 + z);
        }
    }
    // The empty column 4 takes the spare width, which keeps the table together at the left.
    grid->setColumnStretch(4, 1);
    // Until here the grid belongs to no widget; adding it to the page's layout makes the page the
    // parent of the labels and panels in it.
    layout->addLayout(grid);
    QPlainTextEdit* memo = NewMemo(kMemoNames[g], 160);
    layout->addWidget(memo, 1);
    (g == 0 ? f.BSHMemoN : g == 1 ? f.BSHMemoS : f.BSHMemoE) = memo;
    return page;
}

// Fills the type combo boxes from the text lists, keeping the order of the lines, so that an
// entry's index is its index in the list. Both ROHSTOFF boxes get the same list, as do both WARE
// boxes.
void FillTypeLists(TItemFields& f, const TTextLists& t) {
    auto fill = [](QComboBox* box, const TextList& list) {
        QStringList items;
        items.reserve(static_cast<qsizetype>(list.size()));
        for (const std::string& line : list)
            items << ToQ(line);
        // Emptying first lets the function run again with other lists without doubling entries; it
        // also drops the current selection.
        box->clear();
        box->addItems(items);
    };
    fill(f.ForschTypeComboBox, t.ForschTypeList);
    fill(f.InframinTypeComboBox, t.InframinList);
    fill(f.ProdTypeComboBox, t.ProdTypeList);
    fill(f.RohTypeComboBox1, t.RohstoffList);
    fill(f.RohTypeComboBox2, t.RohstoffList);
    fill(f.WareTypeComboBox1, t.WareList);
    fill(f.WareTypeComboBox2, t.WareList);
}

}  // namespace gw
