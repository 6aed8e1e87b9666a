/*
 * Builds small containers in memory, opens them in a workspace and checks how their colour tables
 * are loaded, selected and saved as palette files. The container bytes go through a file in a
 * temporary directory, and the tests then read the loaded tables, the grid, the panels and the
 * host's recorded lines. Selection is shared state: the current table and the palette panels
 * change with each successful select, so the order of calls within a test matters. The saving
 * tests also set the output directory and drive the host's cancel flag.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "graphics/PaletteFormats.h"
#include "session/OpenContainer.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

using test::ColourTableSpec;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Blue lands in the lowest byte, so Bgrx(13, 0, 0, 0) is simply 13. The last byte is widened
// before its shift because a uint8_t promotes to int, and 200 << 24 does not fit there.
uint32_t Bgrx(uint8_t b, uint8_t g, uint8_t r, uint8_t x) {
    return b | (g << 8) | (r << 16) | (uint32_t{x} << 24);
}

// Makes a table in which only the listed entries differ from the filler. A nullopt name leaves the
// NAME part out, which is not the same as an empty name.
ColourTableSpec Table(uint16_t id, std::initializer_list<std::pair<int, uint32_t>> colours,
                      std::optional<std::string> name = "t") {
    ColourTableSpec t;
    t.id = id;
    // The filler is neither black nor fuchsia, so a test finds these colours only where it puts
    // them.
    t.bgrx.fill(Bgrx(50, 60, 70, 0));
    for (const auto& [i, c] : colours)
        t.bgrx[static_cast<size_t>(i)] = c;
    t.name = std::move(name);
    return t;
}

// The member order matters: the workspace holds a pointer to the host, so the host must be built
// before it and destroyed after it.
struct Opened {
    test::TempDir dir;
    RecordingHost host;
    Workspace ws{&host};
    Opened() { test::InitTestWorkspace(ws); }
    void Open(const test::ContainerBuilder& b) {
        test::OpenContainerBytes(ws, dir / "a.dat", b.Build());
    }
    // Puts the tables into a container with a single item, id 1, for tests that care only about
    // tables.
    void Open(std::vector<ColourTableSpec> tables) {
        test::ContainerBuilder b;
        b.colourTables = std::move(tables);
        test::ItemSpec item;
        item.id = 1;
        b.AddItem(item);
        Open(b);
    }
};

// Near-black is stored as 0 and near-fuchsia becomes exactly kFuchsia in the colours, while raw
// keeps the bytes read. A non-zero fourth byte stops a table from counting as having magenta.
TEST(LoadColourTables, BlackAndMagentaRules) {
    struct Case {
        uint32_t stored;
        uint32_t raw;
        TColourValue colour;
        bool magenta;
    };
    // The colours have red in the low byte, the reverse of the stored order: blue 13 becomes 13 <<
    // 16, and (10, 20, 30, 200) becomes 30 | 20 << 8 | 10 << 16 with 200 kept on top.
    const Case cases[] = {
        {Bgrx(1, 2, 3, 0), 0, 0, false},
        {Bgrx(13, 0, 0, 0), Bgrx(13, 0, 0, 0), 13u << 16, false},
        {Bgrx(0, 0, 0, 12), Bgrx(0, 0, 0, 12), 12u << 24, false},
        {Bgrx(252, 4, 252, 0), Bgrx(252, 4, 252, 0), kFuchsia, true},
        {Bgrx(248, 8, 248, 0), Bgrx(248, 8, 248, 0), kFuchsia, true},
        {Bgrx(254, 2, 254, 0), Bgrx(254, 2, 254, 0), kFuchsia, true},
        {Bgrx(252, 4, 252, 1), Bgrx(252, 4, 252, 1), kFuchsia | (1u << 24), false},
        {Bgrx(10, 20, 30, 200), Bgrx(10, 20, 30, 200), 30 | (20 << 8) | (10 << 16) | (200u << 24),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Opened o;
        o.Open({Table(3, {{9, c.stored}})});
        ASSERT_EQ(o.ws.graphics.colourTables.size(), 1u);
        const TColourTable& t = o.ws.graphics.colourTables[0];
        EXPECT_EQ(t.raw[9], c.raw);
        EXPECT_EQ(t.colours[9], c.colour);
        EXPECT_EQ(t.hasMagenta, c.magenta);
        // Column 1 belongs to the first table; row 5 shows whether it has magenta.
        EXPECT_EQ(o.ws.graphics.ColourGrid.Cell(5, 1), c.magenta ? "ok" : "--");
    }
}

// The count shown is one more than the number of tables: four tables give 5 here, and three give 4
// in the next test.
TEST(LoadColourTables, GridCountNamesAndCurrentTable) {
    auto noName = Table(5, {}, std::nullopt);
    auto oneChar = Table(6, {}, "");  // L = 1
    // 0xFC is the Latin-1 code of ü. The table keeps that byte, while the grid shows it as the
    // UTF-8 pair C3 BC.
    auto named = Table(7, {}, "Wald\xFC");
    auto shortened = Table(8, {}, "abcdefgh");
    // The stored length counts one more than the characters, so 5 gives the four letters abcd, as
    // 1 gives the empty name.
    shortened.nameLength = 5;
    test::ContainerBuilder b;
    b.colourTables = {named, oneChar, shortened, noName};
    test::BuiltLayout layout;
    Opened o;
    test::OpenContainerBytes(o.ws, o.dir / "a.dat", b.Build(&layout));

    EXPECT_EQ(o.ws.graphics.palette.anzPalettenPanel, "5");
    EXPECT_THAT(o.host.debugLines, ::testing::Contains("Color table size 5"));
    EXPECT_EQ(o.ws.graphics.palette.PaletteMemo.front(), "Creating color table info");
    ASSERT_EQ(o.ws.graphics.ColourGrid.RowCount(), 5);
    EXPECT_EQ(o.ws.graphics.ColourGrid.Cell(0, 1), std::to_string(layout.tablePositions[0]));
    EXPECT_EQ(o.ws.graphics.ColourGrid.Cell(1, 1), "7");
    EXPECT_EQ(o.ws.graphics.ColourGrid.Cell(2, 1), std::to_string(layout.tablePositions[0] + 24));
    EXPECT_EQ(o.ws.graphics.ColourGrid.Cell(4, 1), "Wald\xC3\xBC");
    EXPECT_EQ(o.ws.graphics.colourTables[0].name, "Wald\xFC");
    EXPECT_EQ(o.ws.graphics.colourTables[1].name, "");
    // An empty name still fills row 3; the cell stays empty only where the table has no NAME at
    // all.
    EXPECT_NE(o.ws.graphics.ColourGrid.Cell(3, 2), "");
    EXPECT_EQ(o.ws.graphics.colourTables[2].name, "abcd");
    EXPECT_EQ(o.ws.graphics.ColourGrid.Cell(3, 4), "");  // no NAME behind the last table
    EXPECT_EQ(o.ws.graphics.colourTables[3].namePos, -1);
    ASSERT_NE(CurrentColourTable(o.ws.graphics), nullptr);
    EXPECT_EQ(CurrentColourTable(o.ws.graphics)->id, 5);  // the last table read
    EXPECT_EQ(o.ws.graphics.palette.fuchsiaPanel, "");    // the load leaves the panels alone
}

// The one NAME in the container must go to the third table and not to the first two, which precede
// it without names of their own.
TEST(LoadColourTables, TableWithoutNameKeepsTheNextTables) {
    Opened o;
    o.Open({Table(1, {}, std::nullopt), Table(2, {}, std::nullopt), Table(3, {}, "Drei")});
    ASSERT_EQ(o.ws.graphics.colourTables.size(), 3u);
    EXPECT_EQ(o.ws.graphics.ColourGrid.Cell(3, 1), "");
    EXPECT_EQ(o.ws.graphics.ColourGrid.Cell(4, 2), "");
    EXPECT_EQ(o.ws.graphics.ColourGrid.Cell(4, 3), "Drei");
    EXPECT_EQ(o.ws.graphics.palette.anzPalettenPanel, "4");
}

TEST(LoadColourTables, MisplacedNameCannotLoop) {
    // NAME found 3 bytes in front of its own ENTRY tag.
    std::string bytes(16, '\0');
    // The E is shared: NAME starts at byte 16 and ENTRY at byte 19. A search resumed right behind
    // NAME's start would meet the same ENTRY again. The 1100 zeros leave room for 256 colours of 4
    // bytes, 1024 in all.
    bytes += "NAMENTRYBODY" + std::string(1100, '\0') + "ANLAGEN";
    bytes += std::string(16, '\0');
    Opened o;
    test::OpenContainerBytes(o.ws, o.dir / "a.dat", bytes);
    EXPECT_EQ(o.ws.graphics.colourTables.size(), 1u);
}

TEST(SelectColourTable, PanelsAndIdZero) {
    Opened o;
    // Both colours occur twice, to show that the highest index wins: 200 over 0 for fuchsia and 77
    // over 3 for black.
    o.Open({Table(1, {{0, Bgrx(255, 0, 255, 0)}, {200, Bgrx(255, 0, 255, 0)}, {3, 0}, {77, 0}}),
            Table(2, {})});
    SelectColourTable(o.ws.ForGraphics(), 1, false);
    EXPECT_EQ(o.ws.graphics.palette.fuchsiaPanel, "200");
    EXPECT_EQ(o.ws.graphics.palette.blackPanel, "77");
    EXPECT_EQ(TransparentIndex(o.ws.graphics), 200);
    EXPECT_EQ(BlackIndex(o.ws.graphics), 77);

    SelectPaletteCell(o.ws.ForGraphics(), 200);  // fuchsia cells are not taken
    EXPECT_EQ(o.ws.graphics.palette.userPanel, "");
    SelectPaletteCell(o.ws.ForGraphics(), 5);
    EXPECT_EQ(o.ws.graphics.palette.userPanel, "5");
    // In this mode the transparent index is the picked cell 5, neither the fuchsia 200 nor the
    // black 77.
    o.ws.graphics.palette.transpMode = TTranspMode::Black;
    EXPECT_EQ(TransparentIndex(o.ws.graphics), 5);

    SelectColourTable(o.ws.ForGraphics(), 0, false);  // changes nothing at all
    EXPECT_EQ(CurrentColourTable(o.ws.graphics)->id, 1);
    EXPECT_EQ(o.ws.graphics.palette.userPanel, "5");

    // Selecting another table drops the picked cell, and a colour the table does not have is shown
    // as index 0.
    SelectColourTable(o.ws.ForGraphics(), 2, false);
    EXPECT_EQ(o.ws.graphics.palette.fuchsiaPanel, "0");
    EXPECT_EQ(o.ws.graphics.palette.blackPanel, "0");
    EXPECT_EQ(o.ws.graphics.palette.userPanel, "");
    EXPECT_THROW(TransparentIndex(o.ws.graphics), ConversionError);  // user mode, no cell selected
    // An unknown id throws here, whereas SelectItemColourTable below reports it and returns false.
    EXPECT_THROW(SelectColourTable(o.ws.ForGraphics(), 9, false), RangeError);
}

// The palette slot of the item's first block picks a value from its COLORS list, and that value is
// the id of the table to select.
TEST(SelectItemColourTable, SlotIdAndMissingTables) {
    test::ContainerBuilder b;
    b.colourTables = {Table(30, {}), Table(31, {})};
    auto item = [](int32_t id, std::vector<int32_t> colours, uint16_t slot) {
        test::ItemSpec i;
        i.id = id;
        test::ByteWriter w;
        for (int32_t c : colours)
            w.i32(c);
        // An empty list adds no chunk, which is a different case from a chunk with too few values.
        if (!colours.empty())
            i.chunks.push_back(test::Chunk("COLORS", w));
        i.house = test::HouseSpec{};
        i.house->normal.zoom[0].blocks[0].paletteSlot = slot;
        return i;
    };
    // Slot 1 of {30, 31} gives table 31.
    b.AddItem(item(1, {30, 31}, 1));
    b.AddItem(item(2, {30, 99}, 1));
    b.AddItem(item(3, {30}, 1));  // value 1 stays -1
    b.AddItem(item(4, {}, 0));
    b.AddItem(item(5, {30}, 6));
    Opened o;
    o.Open(b);
    auto select = [&](int32_t id) {
        SelectItemById(o.ws.container, id);
        return SelectItemColourTable(o.ws.ForGraphics(), *o.ws.container.currentItem, kNormalGroup);
    };
    EXPECT_TRUE(select(1));
    EXPECT_EQ(CurrentColourTable(o.ws.graphics)->id, 31);
    EXPECT_EQ(o.ws.graphics.palette.palIdPanel, "31");
    o.host.debugLines.clear();
    EXPECT_FALSE(select(2));
    EXPECT_FALSE(select(3));
    EXPECT_THAT(o.host.debugLines,
                ElementsAre("Item 2: colour table 99 does not exist; item skipped",
                            "Item 3: colour table -1 does not exist; item skipped"));
    // The two failed selections left the earlier table current.
    EXPECT_EQ(CurrentColourTable(o.ws.graphics)->id, 31);
    EXPECT_FALSE(select(4));  // no COLORS: skipped silently
    EXPECT_EQ(o.host.debugLines.size(), 2u);
    // Slot 6 lies outside the list of values altogether, so this is an error and not a skipped
    // item.
    EXPECT_THROW(select(5), RangeError);
}

TEST(Palettes, JascFileAndSaveAll) {
    Opened o;
    // Bgrx(3, 2, 1, 9) must come out as "1 2 3": red first and the fourth byte dropped.
    o.Open({Table(4, {{0, 0}, {1, Bgrx(3, 2, 1, 9)}}), Table(12, {})});
    const std::string text = PaletteFileText(o.ws.graphics.colourTables[0]);
    EXPECT_EQ(text.substr(0, 35), "JASC-PAL\r\n0100\r\n256\r\n0 0 0\r\n1 2 3\r\n");
    // Three header lines and 256 colours make 259 line ends.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 259);

    o.ws.settings.paths.cluts = (o.dir / "cluts").string();
    std::filesystem::create_directory(o.dir / "cluts");
    // A busy container makes the button refuse.
    o.ws.container.containerBusy = true;
    EXPECT_FALSE(SavePalettesClick(o.ws.ForGraphics()));
    o.ws.container.containerBusy = false;
    o.host.progress.clear();
    ASSERT_TRUE(SavePalettesClick(o.ws.ForGraphics()));
    EXPECT_EQ(test::ReadFile(o.dir / "cluts" / "4.pal"), text);
    EXPECT_TRUE(std::filesystem::exists(o.dir / "cluts" / "12.pal"));
    EXPECT_THAT(o.ws.graphics.palette.PaletteMemo,
                ElementsAre("Saving:   " + (o.dir / "cluts" / "4.pal").string(),
                            "Saving:   " + (o.dir / "cluts" / "12.pal").string(), "done"));
    EXPECT_EQ(o.host.progress.back().position, 2);
    EXPECT_EQ(o.host.progress.back().max, 2);
    EXPECT_EQ(o.ws.graphics.palette.palIdPanel, "12");

    // A directory that does not exist stops with a file error.
    o.ws.settings.paths.cluts = (o.dir / "missing").string();
    EXPECT_THROW(SavePalettesClick(o.ws.ForGraphics()), FileError);
}

// The button returns true even when stopped; the absent "done" line and the file count show where
// it ended.
TEST(Palettes, AStopBetweenTwoFilesKeepsTheFilesWritten) {
    Opened o;
    o.Open({Table(4, {}), Table(12, {}), Table(13, {})});
    o.ws.settings.paths.cluts = o.dir.path().string();
    o.host.cancel = true;  // asked between two files: after the first
    ASSERT_TRUE(SavePalettesClick(o.ws.ForGraphics()));
    EXPECT_TRUE(std::filesystem::exists(o.dir / "4.pal"));
    EXPECT_FALSE(std::filesystem::exists(o.dir / "12.pal"));
    EXPECT_THAT(o.ws.graphics.palette.PaletteMemo,
                ElementsAre("Saving:   " + (o.dir / "4.pal").string()));
    EXPECT_EQ(o.ws.graphics.palette.filesWritten, 1);

    o.host.cancel = false;
    ASSERT_TRUE(SavePalettesClick(o.ws.ForGraphics()));
    EXPECT_TRUE(std::filesystem::exists(o.dir / "13.pal"));
    EXPECT_EQ(o.ws.graphics.palette.PaletteMemo.back(), "done");
    // The counter is not reset between runs: one file before the stop plus three now.
    EXPECT_EQ(o.ws.graphics.palette.filesWritten, 4);

    // The other formats stop and count alike.
    for (TPaletteFormat format : {TPaletteFormat::Gpl, TPaletteFormat::Act, TPaletteFormat::Png}) {
        const std::string ext(PaletteFileExtension(format));
        // Reset here, so that each format again counts 1 and then 1 + 3 = 4.
        o.ws.graphics.palette.filesWritten = 0;
        o.host.cancel = true;
        WriteAllPalettesAs(o.ws.ForGraphics(), format);
        EXPECT_TRUE(std::filesystem::exists(o.dir / ("4" + ext))) << ext;
        EXPECT_FALSE(std::filesystem::exists(o.dir / ("12" + ext))) << ext;
        EXPECT_EQ(o.ws.graphics.palette.filesWritten, 1) << ext;
        o.host.cancel = false;
        WriteAllPalettesAs(o.ws.ForGraphics(), format);
        EXPECT_TRUE(std::filesystem::exists(o.dir / ("13" + ext))) << ext;
        EXPECT_EQ(o.ws.graphics.palette.filesWritten, 4) << ext;
    }
}

// The button needs more than one table, but the function that writes them has no such limit.
TEST(Palettes, OneTableIsNotSavedByTheButton) {
    Opened o;
    o.Open({Table(4, {})});
    o.ws.settings.paths.cluts = o.dir.path().string();
    EXPECT_FALSE(SavePalettesClick(o.ws.ForGraphics()));
    EXPECT_FALSE(std::filesystem::exists(o.dir / "4.pal"));
    WriteAllPalettes(o.ws.ForGraphics());
    EXPECT_TRUE(std::filesystem::exists(o.dir / "4.pal"));
}

TEST(ColourGridSelect, RowsAndBusy) {
    Opened o;
    o.Open({Table(4, {}), Table(12, {})});
    ColourGridSelect(o.ws.ForGraphics(), 2);
    EXPECT_EQ(CurrentColourTable(o.ws.graphics)->id, 12);
    ColourGridSelect(o.ws.ForGraphics(), 1);
    EXPECT_EQ(o.ws.graphics.palette.palIdPanel, "4");
    EXPECT_EQ(CurrentColourTable(o.ws.graphics)->id, 4);
    ColourGridSelect(o.ws.ForGraphics(), 0);
    o.ws.container.containerBusy = true;
    ColourGridSelect(o.ws.ForGraphics(), 2);
    // Covers both calls above: column 0 selects no table, and a busy container ignores column 2.
    EXPECT_EQ(CurrentColourTable(o.ws.graphics)->id, 4);
}

}  // namespace
}  // namespace gw
