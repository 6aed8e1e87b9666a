/*
 * Exercises the population-group grids headlessly: a workspace is filled, cells are clicked by
 * tag, column and row, a prepared dialog result is applied, and then the data, the cell texts, the
 * log and the written file are compared. Fixed original values stand beside or above the current
 * ones, so the tests address the current half when they edit. A fill comes before the edits,
 * because the cells show the data from then on. The originals mode is state shared by filling,
 * building text and saving, so some tests set it to 0 before they inspect the text of the working
 * data.
 */
#include <gtest/gtest.h>

#include <set>

#include "bgruppen/BGruppenGrids.h"
#include "bgruppen/BGruppenOriginals.h"
#include "bgruppen/BGruppenState.h"
#include "bgruppen/BGruppenWriter.h"
#include "core/Errors.h"
#include "session/Workspace.h"
#include "tests/bgruppen/BGruppenTestSupport.h"

namespace gw {
namespace {

using test::BGruppenFixture;

// Arguments left out become empty texts, and the list selection and climate masks keep their
// defaults; callers that need those set them on the returned result.
TInputResult Text(std::string v1, std::string v2 = "", std::string v3 = "") {
    TInputResult r;
    r.Value1Text = std::move(v1);
    r.Value2Text = std::move(v2);
    r.Value3Text = std::move(v3);
    return r;
}

// An index of -1 stands for OK without a selection.
TInputResult Choice(int index) {
    TInputResult r;
    r.SelectedIndex = index;
    return r;
}

// A click and, when it asks for the dialog, OK with the given result.
TGridEdit Edit(Workspace& ws, int tag, int col, int row, const TInputResult& result) {
    // The click captures the old value before the result is applied. The returned edit therefore
    // still holds what the dialog would have shown, for example "15" after the price has become
    // 17.
    const TGridEdit edit = BGruppenGridClick(ws.ForBGruppen(), tag, col, row);
    ApplyBGruppenEdit(ws.ForBGruppen(), edit, result);
    return edit;
}

// The reference points into the workspace, so a test can fetch a grid once and see later edits and
// refills through it.
const TStringGrid& Grid(const Workspace& ws, int tag) {
    return *ws.bgruppen.grids.ByTag(tag);
}

TEST(BGruppenGrids, LayoutAndStartupFill) {
    Workspace ws;
    const auto& layouts = BGruppenGridLayouts();
    ASSERT_EQ(layouts.size(), 43u);
    std::set<int> tags;
    for (const auto& l : layouts) {
        tags.insert(l.tag);
        EXPECT_EQ(Grid(ws, l.tag).ColCount(), l.cols) << l.name;
        EXPECT_EQ(Grid(ws, l.tag).RowCount(), l.rows) << l.name;
        EXPECT_EQ(Grid(ws, l.tag).tag, l.tag) << l.name;
    }
    // The set drops duplicates, so 43 entries for 43 layouts prove that no two grids share a tag.
    EXPECT_EQ(tags.size(), 43u);
    EXPECT_EQ(layouts[34].name, "AristokratenGrid7");
    EXPECT_EQ(layouts[34].tag, 507);

    FillBGruppenGrids(ws.ForBGruppen(), 1);
    const TStringGrid& stufen = Grid(ws, kBaustufenGridTag);
    EXPECT_EQ(stufen.Cell(0, 2), "INFRA_STUFE_1A Piuoniere");
    EXPECT_EQ(stufen.Cell(0, 12), "NFRA_STUFE_3A  Bürger");
    EXPECT_EQ(stufen.Cell(0, 31), "NFRA_STUFE_TRIUMPH");
    EXPECT_EQ(stufen.Cell(2, 31), "65000");
    const TStringGrid& goods = Grid(ws, kBedarfsGridTag);
    EXPECT_EQ(test::RowTexts(goods, 18),
              (std::vector<std::string>{"NAHRUNG", "", "45", "INFRA_EVER", "", "5",
                                        " Steppe, Praerie, Dschungel", ""}));
    // The fill puts spaces around the plus sign, whereas an edit writes two bonuses as "3+6", as
    // GoodsAndInfrastructureEdits shows.
    EXPECT_EQ(goods.Cell(5, 23), "5 + 5");
    EXPECT_EQ(goods.Cell(6, 23), " Nord, Tund, Praer, Dsch +  Nord, Tund, Praer");
    EXPECT_EQ(goods.Cell(6, 28), " Nord, Tundra");  // SCHMUCK, mask 6
    EXPECT_EQ(test::RowTexts(goods, 1),
              test::RowTexts(goods, 18));  // fixed originals beside the current
    const TStringGrid& infra = Grid(ws, kInfrastrukturGridTag);
    // Columns 0 to 4 hold the original entry and columns 5 to 9 the current one. Row 4 belongs to
    // array index 3, since row 0 is not an entry.
    EXPECT_EQ(test::RowTexts(infra, 4),
              (std::vector<std::string>{"KIRCHE", "KAPELLE", "", "INFRA_STUFE_2F", "", "KIRCHE",
                                        "KAPELLE", "", "INFRA_STUFE_2F", ""}));
    EXPECT_EQ(infra.Cell(5, 10), "");  // slots 9-16 count as absent in mode 1
    FillBGruppenGrids(ws.ForBGruppen(), 0);
    EXPECT_EQ(infra.Cell(5, 10), "GALGEN");
    EXPECT_EQ(ws.bgruppen.originalsMode, 0);

    const auto& pionier = ws.bgruppen.grids.groupGrids[0];
    // Row 3 is the need at index 2. In the current half, column 5 is the good, 6 Aufstieg, 7 the
    // amount, 8 the priority and 9 Force.
    EXPECT_EQ(test::RowTexts(pionier[0], 3),
              (std::vector<std::string>{"STOFFE", "JA", "0.4", "LOW", "FALSE", "STOFFE", "JA",
                                        "0.4", "LOW", "FALSE"}));
    EXPECT_EQ(test::RowTexts(pionier[2], 2),
              (std::vector<std::string>{"8", "INFRA_EVER", "INFRA_STUFE_1C", "", "TRUE"}));
    EXPECT_EQ(test::RowTexts(pionier[3], 1),
              (std::vector<std::string>{"aktuell:", "-0.25", "-0.15", "0", "0.2", "0.5"}));
    // This group's needs have no Aufstieg column, so the current half starts at column 4 and Force
    // is in column 7 instead of 9.
    EXPECT_EQ(test::RowTexts(ws.bgruppen.grids.groupGrids[4][0], 3),
              (std::vector<std::string>{"SCHMUCK", "0.3", "NORMAL", "FALSE", "SCHMUCK", "0.3",
                                        "NORMAL", "FALSE"}));
}

// A refill after reading shows every cell of the new data: a row emptied by one file shows its
// fixed texts again later, and cells the new data leaves empty are emptied.
TEST(BGruppenGrids, RefillLeavesNoStaleCells) {
    BGruppenFixture f;
    std::string text = BuildBGruppenText(f.ws.ForBGruppen());
    // The search includes the line end so that a price such as 500 cannot match, but the replaced
    // 14 characters stop before it and the line break survives.
    text.replace(text.find("  Preis:    50\r\n"), 14, "  Preis:    -1");
    const std::string bonus = "  Bonus:\t  5, STEPPE|PRAERIE|DSCHUNGEL\r\n";
    text.erase(text.find(bonus), bonus.size());
    ASSERT_EQ(f.Read(text), TBGruppenLoad::Read);
    const TStringGrid& erz = Grid(f.ws, kErzGridTag);
    const TStringGrid& goods = Grid(f.ws, kBedarfsGridTag);
    // A price of -1 blanks the whole row, including the name and the fixed original, which is why
    // the later refill has to write those texts again.
    EXPECT_EQ(test::RowTexts(erz, 2),
              (std::vector<std::string>{"", "", ""}));  // GOLD without a price
    EXPECT_EQ(erz.Cell(2, 3), "8");
    EXPECT_EQ(goods.Cell(5, 18), "");
    EXPECT_EQ(goods.Cell(6, 18), "");

    ResetBGruppenData(f.ws.ForBGruppen(), false);
    FillBGruppenGrids(f.ws.ForBGruppen(), 1);
    EXPECT_EQ(test::RowTexts(erz, 2), (std::vector<std::string>{"GOLD", "50", "50"}));
    EXPECT_EQ(goods.Cell(5, 18), "5");
}

TEST(BGruppenGrids, PriceEditAndSaveInBothModes) {
    BGruppenFixture f;
    FillBGruppenGrids(f.ws.ForBGruppen(), 1);
    const TGridEdit edit = Edit(f.ws, kErzGridTag, 2, 1, Text("17"));
    EXPECT_EQ(edit.setup, TInputSetup::Plain);
    EXPECT_EQ(edit.text, "15");
    // The click itself is logged with the grid's tag, column and row; an accepted value adds no
    // further line.
    EXPECT_EQ(f.ws.bgruppen.BGruppenMemo, TextList{"Grid :50  Col,Row 2, 1"});
    EXPECT_EQ(Grid(f.ws, kErzGridTag).Cell(2, 1), "17");
    EXPECT_EQ(f.ws.bgruppen.gridTag, kErzGridTag);

    // Text that is no number is refused with the same message as a number out of range, and a
    // trailing space is enough for that. Contrast the amount in NeedsGridEdits, where such text
    // throws.
    for (const char* refused : {"0", "1000", "abc", "17 ", ""}) {
        f.ws.bgruppen.BGruppenMemo.clear();
        Edit(f.ws, kErzGridTag, 2, 1, Text(refused));
        EXPECT_EQ(f.ws.bgruppen.BGruppenMemo.back(), "Error: Value is out of allowed range")
            << refused;
    }
    EXPECT_EQ(f.ws.bgruppen.data.ErzPreis[0], 17);

    // Mode 0 writes the working data with the edited 17, and mode 1 writes the originals with 15,
    // even though the edit is still in memory.
    SaveBGruppenFile(f.ws.ForBGruppen(), f.dir / "working.dat", 0);
    EXPECT_NE(test::ReadFile(f.dir / "working.dat").find("EISENERZ\r\n  Preis:    17\r\n"),
              std::string::npos);
    SaveBGruppenFile(f.ws.ForBGruppen(), f.dir / "orig.dat", 1);
    EXPECT_NE(test::ReadFile(f.dir / "orig.dat").find("EISENERZ\r\n  Preis:    15\r\n"),
              std::string::npos);
    // Saving leaves its mode behind in the state, so a later text build follows the last save
    // unless the mode is set again.
    EXPECT_EQ(f.ws.bgruppen.originalsMode, 1);
}

// Whether the working data hold unsaved edits, and where they came from: the GUI asks before
// it throws edits away.
TEST(BGruppenGrids, ModifiedUntilSavedReadOrReset) {
    BGruppenFixture f;
    TBGruppenState& s = f.ws.bgruppen;
    FillBGruppenGrids(f.ws.ForBGruppen(), 1);
    EXPECT_FALSE(s.modified);
    EXPECT_EQ(s.sourceFile, "");

    // A refused value counts: an edit may stop half-way with some values changed.
    Edit(f.ws, kErzGridTag, 2, 1, Text("abc"));
    EXPECT_TRUE(s.modified);
    Edit(f.ws, kErzGridTag, 2, 1, Text("17"));
    // Saving the original values leaves the edits unsaved; saving the working data saves them.
    SaveBGruppenFile(f.ws.ForBGruppen(), f.dir / "orig.dat", 1);
    EXPECT_TRUE(s.modified);
    EXPECT_EQ(s.sourceFile, "");
    SaveBGruppenFile(f.ws.ForBGruppen(), f.dir / "working.dat", 0);
    EXPECT_FALSE(s.modified);
    EXPECT_EQ(s.sourceFile, PathToUtf8(f.dir / "working.dat"));

    // A cancelled dialog changes nothing.
    ApplyBGruppenEdit(f.ws.ForBGruppen(), TGridEdit{}, Text("18"));
    EXPECT_FALSE(s.modified);

    Edit(f.ws, kErzGridTag, 2, 1, Text("18"));
    // Loading replaces the unsaved 18, so the flag is cleared and the source becomes the file just
    // read.
    ASSERT_EQ(LoadBGruppenFile(f.ws.ForBGruppen(), f.dir / "orig.dat"), TBGruppenLoad::Read);
    EXPECT_FALSE(s.modified);
    EXPECT_EQ(s.sourceFile, PathToUtf8(f.dir / "orig.dat"));
    // A file that is no population-group file changes nothing.
    Edit(f.ws, kErzGridTag, 2, 1, Text("19"));
    EXPECT_EQ(f.Read("no groups here", "other.dat"), TBGruppenLoad::NotBGruppen);
    EXPECT_TRUE(s.modified);
    EXPECT_EQ(s.sourceFile, PathToUtf8(f.dir / "orig.dat"));

    ResetBGruppenData(f.ws.ForBGruppen(), false);
    EXPECT_FALSE(s.modified);
    EXPECT_EQ(s.sourceFile, "");
}

TEST(BGruppenGrids, NeedsGridEdits) {
    BGruppenFixture f;
    FillBGruppenGrids(f.ws.ForBGruppen(), 1);
    const auto& pionier = f.ws.bgruppen.grids.groupGrids[0][0];
    const TNeedEntry& stoffe = f.ws.bgruppen.data.Gruppen[0].GoodsNeeds[2];

    // Force toggle on STOFFE: the Aufstieg comment disappears from the file.
    EXPECT_EQ(BGruppenGridClick(f.ws.ForBGruppen(), 101, 9, 3).setup, TInputSetup::None);
    // Group grids have tags of group times 100 plus grid number, and the state keeps 1 for tag
    // 101, while a standalone grid such as 50 keeps its full tag.
    EXPECT_EQ(f.ws.bgruppen.gridTag, 1);
    EXPECT_EQ(stoffe.Force, 1);
    EXPECT_EQ(stoffe.Aufstieg, 0);
    EXPECT_EQ(pionier.Cell(6, 3), "");
    EXPECT_EQ(pionier.Cell(9, 3), "TRUE");
    // The mode must be 0 here, or the text would show the originals. The line end directly after
    // the name proves that nothing follows it.
    f.ws.bgruppen.originalsMode = 0;
    EXPECT_NE(BuildBGruppenText(f.ws.ForBGruppen()).find("  Ware:       STOFFE\r\n"),
              std::string::npos);
    BGruppenGridClick(f.ws.ForBGruppen(), 101, 6, 3);  // the Aufstieg column toggles back
    EXPECT_EQ(stoffe.Aufstieg, 1);
    EXPECT_EQ(pionier.Cell(6, 3), "JA");

    // Menge: above 0, written back formatted; a text that is no number changes nothing.
    EXPECT_EQ(Edit(f.ws, 101, 7, 3, Text("0.75")).text, "0.4");
    EXPECT_FLOAT_EQ(stoffe.Menge, 0.75f);
    EXPECT_EQ(pionier.Cell(7, 3), "0.75");
    Edit(f.ws, 101, 7, 3, Text("0"));
    EXPECT_EQ(f.ws.bgruppen.BGruppenMemo.back(), "Error: Value is out of allowed range");
    // A decimal comma is not converted, and the exception leaves ApplyBGruppenEdit, so a caller
    // has to catch it. The amount keeps its earlier 0.75.
    EXPECT_THROW(Edit(f.ws, 101, 7, 3, Text("0,5")), ConversionError);
    EXPECT_FLOAT_EQ(stoffe.Menge, 0.75f);

    // Ware and priority lists; OK without a selection changes nothing.
    TGridEdit ware = Edit(f.ws, 101, 5, 3, Choice(4));
    EXPECT_EQ(ware.setup, TInputSetup::List);
    EXPECT_EQ(ware.listKind, 0);
    // The dialog preselects the good held before the edit, here index 2 for STOFFE; the chosen
    // index 4 is then stored directly as the id.
    EXPECT_EQ(ware.itemIndex, 2);
    EXPECT_EQ(stoffe.Id, 4);
    EXPECT_EQ(pionier.Cell(5, 3), "SALZ");
    Edit(f.ws, 101, 5, 3, Choice(-1));
    EXPECT_EQ(stoffe.Id, 4);
    EXPECT_EQ(Edit(f.ws, 101, 8, 3, Choice(2)).listKind, 3);
    EXPECT_EQ(pionier.Cell(8, 3), "HIGH");

    // An empty row has nothing to toggle; the fixed half and row 0 explain the grid.
    EXPECT_EQ(BGruppenGridClick(f.ws.ForBGruppen(), 101, 9, 7).setup, TInputSetup::None);
    EXPECT_EQ(f.ws.bgruppen.data.Gruppen[0].GoodsNeeds[6].Force, 0);
    // A bracketed heading starts a grid's help, which runs up to the next heading. The expected
    // log holds just that text, without the usual click line.
    f.ws.texts.GridStrings = {"[AnlagenGrid1]", "Bedarf der Pioniere", "[AnlagenGrid2]", "x"};
    BGruppenGridClick(f.ws.ForBGruppen(), 101, 2, 3);
    EXPECT_EQ(f.ws.bgruppen.BGruppenMemo, TextList{"Bedarf der Pioniere"});

    // Aristokraten: column 7 toggles Force, column 4 opens the names.
    const TNeedEntry& wein = f.ws.bgruppen.data.Gruppen[4].GoodsNeeds[3];
    BGruppenGridClick(f.ws.ForBGruppen(), 501, 7, 4);
    EXPECT_EQ(wein.Force, 1);
    BGruppenGridClick(f.ws.ForBGruppen(), 501, 7, 4);
    // Clearing Force does not switch Aufstieg on.
    EXPECT_EQ(wein.Force, 0);
    EXPECT_EQ(wein.Aufstieg, 0);
    EXPECT_EQ(f.ws.bgruppen.grids.groupGrids[4][0].Cell(7, 4), "FALSE");
    EXPECT_EQ(BGruppenGridClick(f.ws.ForBGruppen(), 501, 4, 4).setup, TInputSetup::List);
}

TEST(BGruppenGrids, GroupValueEdits) {
    BGruppenFixture f;
    FillBGruppenGrids(f.ws.ForBGruppen(), 1);
    TBGruppeEntry& p = f.ws.bgruppen.data.Gruppen[0];
    const auto& grids = f.ws.bgruppen.grids.groupGrids[0];
    // VermehrTab: absolute value at most 1.
    EXPECT_EQ(Edit(f.ws, 104, 1, 1, Text("1.5")).text, "-0.25");
    EXPECT_EQ(f.ws.bgruppen.BGruppenMemo.back(), "Error: Value is out of allowed range");
    // Both limits are inclusive, so -1 and 1 are accepted at either end of the table.
    Edit(f.ws, 104, 1, 1, Text("-1"));
    Edit(f.ws, 104, 5, 1, Text("1"));
    EXPECT_EQ(p.VermehrTab[0], -1.0f);
    EXPECT_EQ(grids[3].Cell(1, 1), "-1.0");
    EXPECT_EQ(grids[3].Cell(5, 1), "1.0");
    // Tables: -2 .. 2.
    Edit(f.ws, 107, 21, 1, Text("-2"));
    // Column 0 is the row's caption, so column n edits index n - 1: column 21 changes index 20.
    EXPECT_EQ(p.InfraTab[20], -2);
    Edit(f.ws, 105, 1, 1, Text("3"));
    EXPECT_EQ(p.NahrungTab[0], -2);
    // Header: Wohnmax, stages, toggles.
    Edit(f.ws, 103, 0, 2, Text("12"));
    Edit(f.ws, 103, 2, 2, Choice(5));
    BGruppenGridClick(f.ws.ForBGruppen(), 103, 4, 2);
    EXPECT_EQ(p.Wohnmax, 12);
    EXPECT_EQ(p.BauLast, 5);
    EXPECT_EQ(p.NoDowngrade, 0);
    // A cleared NoDowngrade shows an empty cell, unlike Force, which shows "FALSE".
    EXPECT_EQ(test::RowTexts(grids[2], 2),
              (std::vector<std::string>{"12", "INFRA_EVER", "INFRA_STUFE_2B", "", ""}));
    // Knowledge: 0 changes nothing and logs only the click.
    f.ws.bgruppen.BGruppenMemo.clear();
    const TGridEdit wissen = Edit(f.ws, kWissenGridTag, 3, 1, Text("0"));
    EXPECT_EQ(wissen.setup, TInputSetup::ValueAndList);
    EXPECT_EQ(wissen.itemIndex, 5);
    EXPECT_EQ(f.ws.bgruppen.BGruppenMemo, TextList{"Grid :53  Col,Row 3, 1"});
    // This dialog returns a number and a stage together, and both are stored even though the click
    // was on the stage column.
    TInputResult r = Text("33");
    r.SelectedIndex = 2;
    Edit(f.ws, kWissenGridTag, 2, 1, r);
    EXPECT_EQ(f.ws.bgruppen.data.WissenWert[0], 33);
    EXPECT_EQ(f.ws.bgruppen.data.WissenStufe[0], 2);
    EXPECT_EQ(Grid(f.ws, kWissenGridTag).Cell(2, 1), "INFRA_STUFE_1B");
}

TEST(BGruppenGrids, GoodsAndInfrastructureEdits) {
    BGruppenFixture f;
    FillBGruppenGrids(f.ws.ForBGruppen(), 1);
    auto& goods = f.ws.bgruppen.data.Bedarfsgueter;
    const TStringGrid& goodsGrid = Grid(f.ws, kBedarfsGridTag);

    // The dialog text is formatted with a decimal place, although the cell shows "45".
    EXPECT_EQ(BGruppenGridClick(f.ws.ForBGruppen(), kBedarfsGridTag, 2, 18).text, "45.0");
    // Bonus: 3 and 0 give one bonus with the first climates.
    TInputResult bonus = Text("3", "0");
    bonus.ClimateMask1 = kPolar | kNord;
    bonus.ClimateMask2 = kDschungel;
    const TGridEdit b = Edit(f.ws, kBedarfsGridTag, 5, 18, bonus);
    EXPECT_EQ(b.setup, TInputSetup::Bonus);
    EXPECT_EQ(b.values[0], 5);
    // The mask adds one bit per climate: 56 is 8 + 16 + 32, for Steppe, Praerie and Dschungel.
    EXPECT_EQ(b.masks[0], 56);
    // A second value of 0 drops that bonus even though its climate mask is set.
    EXPECT_EQ(goods[0].BonusCount, 1);
    EXPECT_EQ(goods[0].Bonus1, 3);
    EXPECT_EQ(goods[0].Climates1, 3);
    EXPECT_EQ(goodsGrid.Cell(6, 18), "Polar, Nord");
    // Two bonuses; then a second bonus alone becomes the only one.
    bonus.Value2Text = "6";
    Edit(f.ws, kBedarfsGridTag, 6, 18, bonus);
    EXPECT_EQ(goodsGrid.Cell(5, 18), "3+6");
    EXPECT_EQ(goodsGrid.Cell(6, 18), "Pol, Nord +  Dsch");
    bonus.Value1Text = "0";
    Edit(f.ws, kBedarfsGridTag, 5, 18, bonus);
    // With values 0 and 6, the second bonus moves into the first slot and takes its own climates
    // along, so the first slot is never left empty.
    EXPECT_EQ(goods[0].BonusCount, 1);
    EXPECT_EQ(goods[0].Bonus1, 6);
    EXPECT_EQ(goods[0].Climates1, kDschungel);
    f.ws.bgruppen.originalsMode = 0;
    EXPECT_NE(BuildBGruppenText(f.ws.ForBGruppen()).find("  Bonus:\t  6, DSCHUNGEL\r\n"),
              std::string::npos);
    bonus.Value1Text = "1000";
    Edit(f.ws, kBedarfsGridTag, 5, 18, bonus);
    EXPECT_EQ(f.ws.bgruppen.BGruppenMemo.back(), "Error: Bonusvalue is out of allowed range");

    // Price levels: a -1 or an invalid text removes them.
    Edit(f.ws, kBedarfsGridTag, 7, 19, Text("1", "2", "3"));
    EXPECT_EQ(goods[1].PreisLevel, (std::array<int32_t, 3>{1, 2, 3}));
    EXPECT_EQ(goodsGrid.Cell(7, 19), "1,2,3");
    // Valid levels are entered again before each bad input, so the second case cannot pass merely
    // because the first already removed them.
    for (const auto& r : {Text("1", "-1", "3"), Text("1", "x", "3")}) {
        Edit(f.ws, kBedarfsGridTag, 7, 19, Text("1", "2", "3"));
        Edit(f.ws, kBedarfsGridTag, 7, 19, r);
        EXPECT_EQ(goods[1].PreisLevel[0], -1);
        EXPECT_EQ(goodsGrid.Cell(7, 19), "");
    }

    // KIRCHE without IdSec: item 0 of the list stands for no entry.
    f.ws.texts.GridStrings.clear();
    const TGridEdit idSec = Edit(f.ws, kInfrastrukturGridTag, 6, 4, Choice(0));
    EXPECT_EQ(idSec.listKind, 4);
    EXPECT_EQ(idSec.itemIndex, 2);
    EXPECT_EQ(f.ws.bgruppen.data.Infrastruktur[3].IdSec, -1);
    EXPECT_EQ(Grid(f.ws, kInfrastrukturGridTag).Cell(6, 4), "");
    // Without a second id its line is left out, so BauFirst follows Id directly. The mode is still
    // 0 from the bonus check above.
    EXPECT_NE(BuildBGruppenText(f.ws.ForBGruppen())
                  .find("  Id:       KIRCHE\r\n  BauFirst: INFRA_STUFE_2F\r\n"),
              std::string::npos);
    // A price of 0 removes the price here and is stored as -1, whereas the ore grid refuses 0.
    Edit(f.ws, kInfrastrukturGridTag, 7, 4, Text("0"));
    EXPECT_EQ(f.ws.bgruppen.data.Infrastruktur[3].Preis, -1);
    Edit(f.ws, kInfrastrukturGridTag, 7, 4, Text("25"));
    EXPECT_EQ(f.ws.bgruppen.data.Infrastruktur[3].Preis, 25);
}

TEST(BGruppenGrids, InputLists) {
    BGruppenFixture f;
    EXPECT_EQ(InputListItems(f.ws.ForBGruppen(), 0).size(), 14u);
    EXPECT_EQ(InputListItems(f.ws.ForBGruppen(), 2).size(), 31u);
    EXPECT_EQ(InputListItems(f.ws.ForBGruppen(), 3),
              (std::vector<std::string>{"LOW", "NORMAL", "HIGH"}));
    const auto withNone = InputListItems(f.ws.ForBGruppen(), 4);
    ASSERT_EQ(withNone.size(), 13u);
    EXPECT_EQ(withNone[0], test::MainLine(432));
    EXPECT_EQ(withNone[1], "WIRTSHAUS");
    // Looking up a name the goods list does not hold yet adds it at the end, so the dialog list
    // grows with the names met.
    LookupName(f.ws.ForBGruppen(), "ZIMT", kBedarfsgutKind);
    EXPECT_EQ(InputListItems(f.ws.ForBGruppen(), 0).back(), "ZIMT");
}

}  // namespace
}  // namespace gw
