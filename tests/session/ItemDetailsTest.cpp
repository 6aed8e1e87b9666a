/*
 * Builds small containers in memory, opens them in a workspace and checks the texts that
 * ItemDetails derives from one item record: number formats, chunk fields, point lists, the merge
 * layout and the block lists. The helpers at the top write chunks with known values, so the
 * expected captions can be worked out by hand. DetailsOpened owns the temporary folder and the
 * workspace and selects an item before its details are computed. The last tests go one level
 * higher and call EffectsGridMouseUp, which selects the item of a grid row, fills the view and
 * renders a group. State carries over there from one click to the next through the workspace and
 * the view, so the order of the clicks matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "graphics/GraphicsState.h"
#include "session/ItemDetails.h"
#include "session/Workspace.h"
#include "tests/support/BlockEncoder.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

using test::ByteWriter;
using test::ContainerBuilder;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Chunks and house are taken by value and moved into the spec, so a test can pass temporaries or
// give one HouseSpec to several items, as the Selection fixture does. Without a house the spec
// keeps its default.
test::ItemSpec DetailsItem(int32_t id, std::vector<std::string> chunks,
                           std::optional<test::HouseSpec> house = std::nullopt) {
    test::ItemSpec i;
    i.id = id;
    i.chunks = std::move(chunks);
    i.house = std::move(house);
    return i;
}

// A HEAD of the given size: Byte1 4, Word6 .. Word13 106 .. 113.
std::string Head(int size, int byte1 = 4) {
    // The full payload is always written and then cut to length. Its offsets are Word1 at 8, the
    // single 1.5 at 20, Word6 at 36, Word10 at 44 and the closing integer at 52, which makes 56
    // bytes.
    ByteWriter p;
    for (int b = 1; b <= 8; ++b)
        p.u8(b == 1 ? byte1 : b);
    p.u16(101).u8(9).u8(10).u16(102).u16(103);
    for (int b = 11; b <= 14; ++b)
        p.u8(b);
    p.f32(1.5f).u16(104).u16(105).i32(106);
    for (int b = 15; b <= 18; ++b)
        p.u8(b);
    // Word w holds 100 + w. Since each word takes two bytes from offset 36, a HEAD of 44 bytes
    // ends behind Word9 (109) and one of 52 behind Word13 (113).
    for (int w = 6; w <= 13; ++w)
        p.u16(100 + w);
    p.i32(107);
    // Cutting at the byte count makes every shorter HEAD a true prefix of the 56-byte one. A size
    // above 56 would add nothing, because substr stops at the end.
    return test::Chunk("HEAD", p.str().substr(0, static_cast<size_t>(size)));
}

// A group whose zoom-0 TEXTURES chunk lists blocks of these sizes.
test::GroupSpec GroupOf(std::vector<std::pair<uint16_t, uint16_t>> sizes, std::string title,
                        uint16_t paletteSlot = 0) {
    // Clearing zoom 0 removes the default blocks, so its block count is exactly the number of
    // sizes passed in. An empty list would leave zoom 0 without a block.
    test::GroupSpec g;
    g.zoom[0].blocks.clear();
    for (const auto& [w, h] : sizes) {
        test::BlockSpec b;
        b.width = w;
        b.height = h;
        b.paletteSlot = paletteSlot;
        // The last argument of SpritePicture varies with the size: 4 x 2 gives 4 + 14 = 18 and 6 x
        // 3 gives 27. Blocks of equal size get the same picture.
        b.pixels = test::EncodeBlock(test::SpritePicture(w, h, w + 7u * h), TBlockCoding::OneByte);
        g.zoom[0].blocks.push_back(b);
    }
    // Zooms 1 and 2 keep their default block and only get pixels. This relies on GroupSpec
    // starting with at least one block in each zoom, since blocks[0] is indexed without a check.
    for (size_t z = 1; z < 3; ++z)
        g.zoom[z].blocks[0].pixels =
            test::EncodeBlock(test::SpritePicture(4, 2, 1), TBlockCoding::OneByte);
    g.title = std::move(title);
    return g;
}

// An opened container together with the folder its file lies in. Members are destroyed in reverse
// order, so the workspace goes before the folder; keep dir declared first.
struct DetailsOpened {
    test::TempDir dir;
    Workspace ws;
    // The workspace must be initialised before the container is opened in it. A failure throws
    // because the fatal ASSERT macros return from the function and cannot be used in a
    // constructor.
    explicit DetailsOpened(const ContainerBuilder& b) {
        test::InitTestWorkspace(ws);
        if (!test::OpenContainerBytes(ws, dir / "Anlagen.dat", b.Build()))
            throw std::runtime_error("the fixture did not open");
    }
    // Selecting changes the workspace's current item, so each call also moves the selection. The
    // result is null when the ID names no item, and callers that dereference it must pass an ID
    // the fixture contains.
    const TItemRecord* Item(int32_t id) {
        SelectItemById(ws.container, id);
        return ws.container.currentItem;
    }
    // Item(id) runs first as an argument, so the current item is the described one afterwards. The
    // default for previous is a fresh view; tests that check for leftovers pass the view of
    // another item instead.
    TItemDetails Details(int32_t id, int mode = 0,
                         const TItemDetails& previous = FreshItemDetails(),
                         std::string_view separator = ".") {
        return ItemDetails(previous, Item(id), mode, ws.texts, separator);
    }
    // The row of an item in the grid of a render mode.
    int Row(int mode, int32_t id) const {
        // The search starts at row 1 because row 0 is the title row. It compares the cell text
        // with the decimal ID, so it also finds a cell that a test has overwritten, and gives -1
        // when nothing matches.
        const TStringGrid& grid = ItemGridOf(ws, mode);
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Cell(0, r) == std::to_string(id))
                return r;
        return -1;
    }
};

// Every caption, memo and selection of a view that is not in its fresh state.
std::vector<std::string> Filled(const TItemDetails& v) {
    std::vector<std::string> out;
    for (const auto& [name, caption] : v.captions)
        if (!caption.empty())
            out.push_back(name + "=" + caption);
    for (const auto& [name, lines] : v.memos)
        if (!lines.empty())
            out.push_back(name);
    for (const auto& [name, line] : v.combos)
        if (line > 0)
            out.push_back(name);
    return out;
}

// --- Number formats -------------------------------------------------------------------------

TEST(ItemDetails, SinglesAreRoundedToThePrecisionAndWrittenWithSixDecimals) {
    // The precision counts significant digits and is applied before the cut to six decimals. With
    // precision 8, 123.456789 first becomes 123.45679 and is then written as 123.456790; with 9 it
    // keeps its last digit.
    struct Case {
        double value;
        int precision;
        const char* separator;
        const char* expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {1.5, 8, ".", "1.500000"},
        {2.0, 9, ",", "2,000000"},
        {0.1667f, 8, ".", "0.166700"},
        {-1500.0, 9, ".", "-1500.000000"},
        {123.456789, 8, ".", "123.456790"},  // eight significant digits, then six decimals
        {123.456789, 9, ".", "123.456789"},
        {0.9999996, 8, ".", "1.000000"},  // carries into a new integer digit
        {99.9999999, 8, ".", "100.000000"},
        {0.0000005, 8, ".", "0.000001"},
        {-0.0000001, 8, ".", "0.000000"},  // no sign on a value shown as zero
        {12345678.0, 8, ".", "12345678.000000"},
        {123456789.0, 8, ".", "1.2345679E8"},  // more integer digits than the precision
        {-1.5e20, 8, ",", "-1,5E20"},
        {1e-30, 8, ".", "0.000000"},
        {nan, 8, ".", "NAN"},
        {inf, 8, ".", "INF"},
        {-inf, 9, ".", "-INF"},
    };
    // The fixed 6 is the number of decimals. 123456789 has nine integer digits, more than the
    // precision of 8, and so switches to the exponent form, while 12345678 just fits. Very small
    // values do not switch: 1e-30 is written as zero.
    for (const Case& c : cases)
        EXPECT_EQ(FormatSingle(c.value, c.precision, 6, c.separator), c.expected)
            << c.value << " precision " << c.precision;
    // The expected literal is split in two because a hexadecimal escape takes in every hex digit
    // that follows. Written in one piece, the 5 would become part of the escape \xab.
    EXPECT_EQ(FormatSingle(2.5, 8, 6, "\xd9\xab"),
              "2\xd9\xab"
              "500000");  // a two-byte separator
}

// --- One chunk at a time --------------------------------------------------------------------

TEST(ItemDetails, VersionFieldsFollowTheChunkSize) {
    // The short form has 2 + 2 + 4 + 4 = 12 payload bytes. Its two integers belong in panels 5 and
    // 6, not in 3 and 4, which stay empty together with 7 and 8.
    const std::string shortForm = test::Chunk("VERSION2", ByteWriter().u16(1).u16(2).i32(3).i32(4));
    struct Case {
        std::string chunk;
        std::array<const char*, 8> panels;  // ObjectVerPanel1 .. 8
    };
    const Case cases[] = {
        {shortForm, {"1", "2", "", "", "3", "4", "", ""}},
        {test::SampleChunk(1), {"1", "2", "3", "6", "4", "5", "7", "8"}},
    };
    // Each case opens a container of its own, so no panel can be filled by the case before. The 16
    // subtracted in the message leaves out the bytes that stand before the payload.
    for (const Case& c : cases) {
        ContainerBuilder b;
        b.AddItem(DetailsItem(1, {Head(56), c.chunk}));
        DetailsOpened o(b);
        const TItemDetails v = o.Details(1);
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(v.Caption("ObjectVerPanel" + std::to_string(n)), c.panels[n - 1])
                << "panel " << n << " of a VERSION2 of " << c.chunk.size() - 16 << " bytes";
    }
}

// Panel n shows Word(n - 18), whose value in Head is 100 + n - 18: panel 24 shows 106 and panel 31
// shows 113. A word the chunk is too short for must give an empty caption, not a zero.
TEST(ItemDetails, HeadWordsBehindWord5AppearOnlyAtTheSizesThatHoldThem) {
    struct Case {
        int size;
        int lastFilled;  // the last of ObjectHeadPanel24 .. 31 that is filled; 23: none
    };
    // The sizes 36, 44 and 52 end exactly on word boundaries and hold none, four and eight of
    // these words. The 56-byte form adds only the closing integer, so it fills the same panels as
    // 52.
    for (const Case c : {Case{36, 23}, Case{44, 27}, Case{52, 31}, Case{56, 31}}) {
        ContainerBuilder b;
        b.AddItem(DetailsItem(1, {Head(c.size)}));
        DetailsOpened o(b);
        const TItemDetails v = o.Details(1);
        EXPECT_EQ(v.Caption("StrucPanel1"), std::to_string(c.size));
        EXPECT_EQ(v.Caption("ObjectHeadPanel1"), "4");
        EXPECT_EQ(v.Caption("ObjectHeadPanel19"), "101");  // Word1
        EXPECT_EQ(v.Caption("ObjectHeadPanel33"), "1.500000");
        for (int n = 24; n <= 31; ++n)
            EXPECT_EQ(v.Caption("ObjectHeadPanel" + std::to_string(n)),
                      n <= c.lastFilled ? std::to_string(100 + n - 18) : "")
                << "panel " << n << " of a HEAD of " << c.size << " bytes";
    }
}

// Every orientation has its own line as soon as there is one entry, even if that line lists no
// point. Coordinates are decimal with at least two digits, so 3 becomes 03 and 16 stays 16.
TEST(ItemDetails, ConnectionPointsAreGroupedByOrientation) {
    struct Case {
        std::vector<std::array<uint8_t, 3>> entries;  // x, y, orientation
        std::vector<std::string> lines;
    };
    // Orientation 5 in the first case is listed under Ori 3, so a value above 3 does not get lost.
    // Points that share a line keep the order of the chunk, with two spaces between them.
    const Case cases[] = {
        {{{3, 4, 0}, {10, 2, 5}, {1, 1, 1}},
         {"Ori 0:   03 04", "Ori 1:   01 01", "Ori 2: ", "Ori 3:   10 02"}},
        {{{5, 16, 2}}, {"Ori 0: ", "Ori 1: ", "Ori 2:   05 16", "Ori 3: "}},
        {{{1, 2, 3}, {3, 4, 3}}, {"Ori 0: ", "Ori 1: ", "Ori 2: ", "Ori 3:   01 02  03 04"}},
        {{}, {}},  // no entry: no lines
    };
    for (const Case& c : cases) {
        ByteWriter p;
        for (const auto& e : c.entries)
            p.u8(e[0]).u8(e[1]).u8(e[2]);
        ContainerBuilder b;
        b.AddItem(DetailsItem(1, {Head(56), test::SmallChunk("CONPO2", p)}));
        DetailsOpened o(b);
        const TItemDetails v = o.Details(1);
        EXPECT_EQ(v.Memo("Conpo2Memo"), c.lines);
        // The size caption counts payload bytes, three for each entry: 9, 3, 6 and 0 for the four
        // cases.
        EXPECT_EQ(v.Caption("StrucPanel11"), std::to_string(3 * c.entries.size()));
    }
}

// The SCHUSS values test both sides of the lower limit: -1500 is replaced by the nan text, while
// -1000 itself is still written as a number.
TEST(ItemDetails, PointListsWriteSinglesWithSixDecimals) {
    ByteWriter schuss;
    schuss.f32(-1500.0f).f32(2.0f).f32(1.0f).f32(-1000.0f);
    ByteWriter fire;
    fire.f32(0.25f).f32(-3.5f);
    ContainerBuilder b;
    b.AddItem(DetailsItem(1, {Head(56), test::SampleChunk(14), test::SmallChunk("SCHUSS", schuss),
                              test::SmallChunk("FIRE", fire), test::SampleChunk(21)}));
    DetailsOpened o(b);
    // The comma goes in as the separator argument, so the expected texts show that the point lists
    // use it rather than a fixed point.
    const TItemDetails v = o.Details(1, 0, FreshItemDetails(), ",");
    // SCHUSS: x and y without a separator; a value below -1000 is "      nan".
    EXPECT_THAT(v.Memo("SchussMemo"), ElementsAre("      nan2,000000", "1,000000-1000,000000"));
    EXPECT_THAT(v.Memo("FireMemo"), ElementsAre("0,250000   -3,500000"));
    EXPECT_THAT(v.Memo("FirePosMemo"), ElementsAre("1,000000   2,000000", "2,000000   3,000000"));
    EXPECT_EQ(v.Caption("StrucPanel7"), "16");
    EXPECT_EQ(v.Caption("StrucPanel8"), "24");
    // Without AUSPOS its position panel stays empty; FIRE's shows its position.
    EXPECT_EQ(v.Caption("ObjectAdrPanel18"), "");
    EXPECT_EQ(v.Caption("ObjectAdrPanel17"), std::to_string(o.Item(1)->fire.position));
    // ENTRANCE: the caption of MainStrings line 224, then the grid coordinates.
    const std::string entrance = o.ws.texts.Main(224);
    // The caption is read from the workspace's texts instead of being written out here, so the
    // test does not depend on its wording.
    EXPECT_THAT(v.Memo("EntranceMemo"), ElementsAre(entrance + "06   03", entrance + "00   01"));
}

// One record is an integer and twelve singles, 4 + 48 = 52 bytes, shown as four lines of three
// values. Two records give 104 bytes and eight lines, with each integer in its own panel.
TEST(ItemDetails, WPlaneFillsFourLinesPerTwelveSingles) {
    for (const int size : {52, 104}) {
        ByteWriter p;
        p.i32(5);
        for (int i = 0; i < 12; ++i)
            p.f32(0.5f * i);
        if (size > 52) {
            p.i32(6);
            for (int i = 0; i < 12; ++i)
                p.f32(-1.0f * i);
        }
        ContainerBuilder b;
        b.AddItem(DetailsItem(1, {Head(56), test::SmallChunk("WPLANE", p)}));
        DetailsOpened o(b);
        const TItemDetails v = o.Details(1);
        const TextList& lines = v.Memo("WPlaneMemo");
        ASSERT_EQ(lines.size(), size == 52 ? 4u : 8u);
        EXPECT_EQ(lines[0], "0.000000   0.500000   1.000000");
        EXPECT_EQ(lines[3], "4.500000   5.000000   5.500000");
        EXPECT_EQ(v.Caption("ObjectWplanePanel1"), "5");
        EXPECT_EQ(v.Caption("ObjectWplanePanel2"), size == 52 ? "" : "6");
        if (size > 52) {
            EXPECT_EQ(lines[7], "-9.000000   -10.000000   -11.000000");
        }
    }
}

TEST(ItemDetails, TypesMasksAndColours) {
    ContainerBuilder b;
    b.AddItem(DetailsItem(1, test::SampleChunks({2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 22})));
    b.AddItem(
        DetailsItem(2, {Head(56), test::Chunk("COLORS", ByteWriter().i32(-1).i32(9).i32(8))}));
    DetailsOpened o(b);
    // The expected line numbers and positions come from the opened record, since they depend on
    // the texts and on where the chunks lie in the file. They are compared before item 2 is
    // selected.
    const TItemRecord& item = *o.Item(1);
    const TItemDetails v = o.Details(1);
    EXPECT_EQ(v.Combo("ProdTypeComboBox"), item.prodType.lineNumber);
    EXPECT_EQ(v.Combo("InframinTypeComboBox"), item.inframin.lineNumber);
    EXPECT_EQ(v.Combo("RohTypeComboBox2"), item.rohstoff.lineNumber[1]);
    EXPECT_EQ(v.Caption("ObjectAdrPanel45"), std::to_string(item.rohstoff.position));
    EXPECT_EQ(v.Caption("ObjectBausamplePanel"), "sample");
    EXPECT_EQ(v.Caption("StrucPanel3"), "12*3");  // columns 3 x Byte1, rows size div 4
    EXPECT_EQ(v.Caption("StrucPanel6"), "8*3");
    EXPECT_EQ(v.Caption("ObjectSizePanel"), "0");
    EXPECT_EQ(v.Caption("ObjectColorsPanel1"), "1");
    EXPECT_EQ(v.Caption("ObjectColorsPanel2"), "2");
    EXPECT_EQ(v.Caption("ObjectColorsPanel3"), "");  // not stored: -1
    EXPECT_EQ(v.Caption("PalIDPanel"), "1");
    // Absent chunks show position 0, except ROHSTOFF and AUSPOS; their value panels stay
    // empty and a type box without its chunk is at line 0.
    const TItemDetails w = o.Details(2, 0, v);
    EXPECT_EQ(w.Caption("ObjectAdrPanel6"), "0");
    EXPECT_EQ(w.Caption("ObjectAdrPanel45"), "");
    EXPECT_EQ(w.Caption("StrucPanel3"), "");
    EXPECT_EQ(w.Combo("InframinTypeComboBox"), 0);
    EXPECT_EQ(w.Combo("ProdTypeComboBox"), 0);
    EXPECT_EQ(w.Caption("ObjectColorsPanel1"), "");
    EXPECT_EQ(w.Caption("ObjectColorsPanel2"), "9");
    EXPECT_EQ(w.Caption("PalIDPanel"), "-1");  // slot 0 holds no table
}

// --- Graphics and the merge page ------------------------------------------------------------

TEST(ItemDetails, MergeLayoutFromTheZoom0BlockCount) {
    struct Case {
        int blocks;
        const char* rows;     // c, MergeYPanel
        const char* columns;  // r, MergeXPanel
    };
    // In these cases the rows are the square root of the block count rounded down and the columns
    // the root rounded up. For 5 blocks the root is about 2.24, which gives 2 rows and 3 columns;
    // 1, 9 and 16 give equal counts.
    for (const Case c : {Case{1, "1", "1"}, Case{5, "2", "3"}, Case{9, "3", "3"},
                         Case{13, "3", "4"}, Case{16, "4", "4"}}) {
        std::vector<std::pair<uint16_t, uint16_t>> sizes;
        // Widths grow from 10 while heights fall from 30, so the widest block is the last and the
        // tallest the first. Neither size can be taken from a single block.
        for (int i = 0; i < c.blocks; ++i)
            sizes.push_back({static_cast<uint16_t>(10 + i), static_cast<uint16_t>(30 - i)});
        test::HouseSpec house;
        house.normal = GroupOf(sizes, "Haus");
        ContainerBuilder b;
        b.AddItem(DetailsItem(1, {Head(56)}, house));
        DetailsOpened o(b);
        const TItemDetails v = o.Details(1);
        EXPECT_EQ(v.Caption("MergeNumPanelN"), std::to_string(c.blocks));
        EXPECT_EQ(v.Caption("MergeYPanelN"), c.rows) << c.blocks << " blocks";
        EXPECT_EQ(v.Caption("MergeXPanelN"), c.columns) << c.blocks << " blocks";
        // The sheet size is the greatest width times the columns by the greatest height times the
        // rows. Five blocks give 14 * 3 = 42 by 30 * 2 = 60.
        EXPECT_EQ(v.Caption("SizeXN"), std::to_string((10 + c.blocks - 1) * std::stoi(c.columns)));
        EXPECT_EQ(v.Caption("SizeYN"), std::to_string(30 * std::stoi(c.rows)));
        EXPECT_EQ(v.Caption("MergeNamePanelN"), "Haus");
        const TextList& memo = v.Memo("MergeMemo");
        ASSERT_EQ(memo.size(), static_cast<size_t>(c.blocks));
        // A merge line holds the block's index, width and height, each padded to the right.
        EXPECT_EQ(memo[0], "  0   10   30");
        EXPECT_EQ(v.Caption("MergeXPanelS"), "");
    }
}

// The three groups have 2, 1 and 3 blocks, so a caption or list taken from the wrong group shows
// up as a wrong count.
TEST(ItemDetails, GroupPagesTexturesAndBlockLists) {
    test::HouseSpec house;
    house.normal = GroupOf({{4, 2}, {6, 3}}, "Haus", 1);
    house.normal.gfxName = "haus_gfx";
    house.shadow = GroupOf({{5, 5}}, "Schatten");
    house.shadowValues = {77, 0, 0};
    house.effects = GroupOf({{8, 8}, {8, 8}, {8, 8}}, "Flamme");
    ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    b.AddItem(DetailsItem(1, {Head(56), test::SampleChunk(22)}, house));
    DetailsOpened o(b);
    const TItemRecord& item = *o.Item(1);
    const TItemDetails v = o.Details(1);

    EXPECT_EQ(v.Caption("ObjectHaeuserPanel"), std::to_string(item.houseSize));
    EXPECT_EQ(v.Memo("HaeuserMemo").front(), "ENTRY");
    EXPECT_EQ(v.Memo("HaeuserMemo").size(), static_cast<size_t>(item.chunkCodes.count));
    EXPECT_EQ(v.Caption("ObjectRGFXPanel"), "haus_gfx");
    EXPECT_EQ(v.Caption("ObjectTitlePanel"), "Haus");
    EXPECT_EQ(v.Caption("ObjectsTitlePanel"), "Schatten");
    EXPECT_EQ(v.Caption("ObjecteTitlePanel"), "Flamme");
    EXPECT_EQ(v.Caption("StrucPanel14"), "77");
    EXPECT_EQ(v.Caption("ObjectAdrPanel29a"), std::to_string(item.normal().texturesPos[1]));
    EXPECT_EQ(v.Caption("ObjectAdrPanel43b"), std::to_string(item.effects().texturesPos[2]));
    EXPECT_EQ(v.Caption("ObjectAdrPanel38"), std::to_string(item.effectEntry.position));
    // ZoomPanel n = 18 g + 6 z + k.
    EXPECT_EQ(v.Caption("ZoomPanel1"), std::to_string(item.normal().texturesPos[0]));
    // Here g is the group, z the zoom and k runs from 1 to 6. Panel 21 is 18 + 3, the shadow's
    // block count at zoom 0; panel 39 is 36 + 3, the same for the effects, and panel 45 is 36 + 6
    // + 3, one zoom further.
    EXPECT_EQ(v.Caption("ZoomPanel3"), "2");
    EXPECT_EQ(v.Caption("ZoomPanel4"), "0, 1");  // word4, paletteSlot
    EXPECT_EQ(v.Caption("ZoomPanel5"), "4");
    EXPECT_EQ(v.Caption("ZoomPanel6"), "2");
    EXPECT_EQ(v.Caption("ZoomPanel21"), "1");
    EXPECT_EQ(v.Caption("ZoomPanel39"), "3");
    EXPECT_EQ(v.Caption("ZoomPanel45"), "1");  // effects, zoom 1: its one default block
    EXPECT_EQ(v.Caption("MergeNumPanelE"), "3");
    // The merge list: normal, shadow, effects blocks in turn, without headings.
    EXPECT_EQ(v.Memo("MergeMemo").size(), 6u);
    // A block list per group: "Zoom z", then one line per block.
    const TextList& bsh = v.Memo("BSHMemoN");
    ASSERT_EQ(bsh.size(), 3u + 2u + 1u + 1u);
    EXPECT_EQ(bsh[0], "Zoom 0");
    // Name, data offset and encoding are taken from the opened record, because they are settled
    // only when the container has been built and read.
    const TBshBlock& b1 = item.normal().zoom[0].blocks[1];
    EXPECT_EQ(bsh[2], b1.name + "   6   3" + PadNumber(b1.dataOffset, 12, true) + "       1" +
                          PadNumber(b1.encoding, 5, true) + "   1");
    EXPECT_EQ(bsh[3], "Zoom 1");
    EXPECT_EQ(v.Caption("PalIDPanel"), "2");  // slot 1 of COLORS 1, 2
}

TEST(ItemDetails, AnEmptyViewForHeadByte1ZeroAndNoGraphicsForHouseSize0) {
    test::HouseSpec house;
    house.normal = GroupOf({{4, 2}}, "Haus");
    test::HouseSpec none;
    none.zeroSize = true;
    ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    b.AddItem(DetailsItem(1, {Head(56), test::SampleChunk(22)}, house));
    b.AddItem(DetailsItem(2, {Head(56, 0), test::SampleChunk(22), test::SampleChunk(19)}, house));
    b.AddItem(DetailsItem(3, {Head(56)}, none));
    DetailsOpened o(b);
    const TItemDetails first = o.Details(1);
    // These checks make sure that the previous view really holds graphics texts. Without them the
    // emptiness checks below could pass on a view that was never filled.
    ASSERT_EQ(first.Caption("SizeXN"), "4");
    ASSERT_EQ(first.Combo("WareTypeComboBox1"), 0);

    // Byte1 0: everything empty, also what the item before left; only PalIDPanel is set.
    const TItemDetails empty = o.Details(2, 0, first);
    EXPECT_THAT(Filled(empty), ElementsAre("PalIDPanel=1"));
    EXPECT_FALSE(empty.errorLabelVisible);

    // House size 0: the graphics pages and the merge page are empty, SizeXN .. SizeYE too.
    const TItemDetails plain = o.Details(3, 0, first);
    EXPECT_EQ(plain.Caption("ObjectHaeuserPanel"), "0");
    // The position of the house graphics is still shown for size 0, which is why the loop over the
    // address panels below starts at 24 and not at 23.
    EXPECT_EQ(plain.Caption("ObjectAdrPanel23"), std::to_string(o.Item(3)->houseGraphicsPos));
    for (const auto& [name, caption] : plain.captions) {
        // The graphics captions are picked by parts of their names, so all panels of these
        // families in the view are covered without listing them.
        const bool graphics = name.starts_with("Merge") || name.starts_with("Size") ||
                              name.starts_with("ZoomPanel") || name.find("GFX") != name.npos ||
                              name.starts_with("ObjectBody2") || name.starts_with("ObjectEntry2");
        if (graphics) {
            EXPECT_EQ(caption, "") << name;
        }
    }
    for (int n = 24; n <= 44; ++n)
        EXPECT_EQ(plain.Caption("ObjectAdrPanel" + std::to_string(n)), "") << n;
    EXPECT_THAT(plain.Memo("MergeMemo"), IsEmpty());
    EXPECT_THAT(plain.Memo("BSHMemoN"), IsEmpty());
}

// --- The mouse-up on a grid row -------------------------------------------------------------

struct Selection : ::testing::Test {
    static ContainerBuilder Fixture() {
        test::HouseSpec house;
        house.normal = GroupOf({{4, 2}, {4, 2}}, "Haus");
        house.shadow = GroupOf({{4, 2}, {4, 2}, {4, 2}}, "Schatten");
        // The effects use palette slot 1 and the other two groups slot 0, so the palette caption
        // tells which group was rendered.
        house.effects = GroupOf({{4, 2}}, "Flamme", 1);
        test::HouseSpec slot7;
        slot7.normal = GroupOf({{4, 2}}, "Falsch", 7);
        ContainerBuilder b;
        b.AddTable(test::RampTable(1)).AddTable(test::RampTable(2));
        b.AddItem(DetailsItem(1, test::SampleChunks({2, 10, 13, 19, 21, 22}), house));
        b.AddItem(DetailsItem(2, {Head(56)}, house));  // no COLORS
        b.AddItem(DetailsItem(3, {Head(56), test::SampleChunk(22)}, slot7));
        return b;
    }
    DetailsOpened o{Fixture()};
    TItemView view;
    // The row is looked up in the grid of the same mode, because an item need not have the same
    // row in every grid. An ID without a row passes -1 on.
    TGridSelection Click(int mode, int32_t id) {
        return EffectsGridMouseUp(o.ws, view, mode, o.Row(mode, id));
    }
    int VisiblePreviews() const {
        int n = 0;
        for (const TPreviewCell& c : o.ws.graphics.render.previewCells)
            n += c.visible;
        return n;
    }
};

TEST_F(Selection, EachGridRendersItsGroupAndFillsEveryGroupsPages) {
    struct Case {
        int mode;
        int blocks;
        const char* palId;
    };
    // Modes 0, 3 and 6 render the normal, shadow and effects group with 2, 3 and 1 blocks. Slot 1
    // of COLORS 1, 2 makes the table 2 for the effects.
    for (const Case c : {Case{0, 2, "1"}, Case{3, 3, "1"}, Case{6, 1, "2"}}) {
        // The animation is switched on before every click, so finding it off afterwards shows that
        // the click itself stopped it.
        o.ws.graphics.render.animation.enabled = true;
        EXPECT_EQ(Click(c.mode, 1), TGridSelection::Rendered) << c.mode;
        EXPECT_EQ(o.ws.graphics.render.shownBlockCount, c.blocks) << c.mode;
        EXPECT_EQ(VisiblePreviews(), c.blocks) << c.mode;
        EXPECT_FALSE(o.ws.graphics.render.animation.enabled);
        EXPECT_EQ(view.details.Caption("ObjectAdrEntryPanel3"), "1");
        EXPECT_EQ(view.details.Caption("ZoomPanel3"), "2");
        EXPECT_EQ(view.details.Caption("ZoomPanel21"), "3");
        EXPECT_EQ(view.details.Caption("ZoomPanel39"), "1");
        EXPECT_EQ(view.details.Caption("PalIDPanel"), c.palId);
        EXPECT_EQ(o.ws.graphics.palette.palIdPanel, c.palId);
    }
}

TEST_F(Selection, PicturesAndPreviewsOfThePreviousItemDoNotStay) {
    ASSERT_EQ(Click(0, 1), TGridSelection::Rendered);
    // A fresh set of boxes supplies the cleared picture to compare with. The image is copied
    // because the temporary set is gone at the end of the statement.
    const TRgbaImage cleared = TMaskBoxes(view.maskColours.background).paintBox[0];
    ASSERT_NE(view.maskBoxes.paintBox[0].pixels, cleared.pixels);  // the walk mask
    ASSERT_NE(view.maskBoxes.paintBox[4].pixels, cleared.pixels);  // the connection picture
    // Item 2 has no COLORS chunk, no masks: no previews, no pictures.
    EXPECT_EQ(Click(0, 2), TGridSelection::Shown);
    EXPECT_EQ(VisiblePreviews(), 0);
    EXPECT_EQ(o.ws.graphics.render.shownBlockCount, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(view.maskBoxes.paintBox[static_cast<size_t>(k)].pixels, cleared.pixels) << k;
    EXPECT_EQ(view.details.Caption("ObjectAdrEntryPanel3"), "2");
}

TEST_F(Selection, APaletteSlotAbove5StopsAfterTheDetailsAreShown) {
    // The view is filled before the palette is chosen, so the exception leaves the new item's
    // details in place and no preview visible. A caller that catches it must expect this
    // half-finished state.
    EXPECT_THROW(Click(0, 3), RangeError);
    EXPECT_EQ(view.details.Caption("ObjectAdrEntryPanel3"), "3");
    EXPECT_EQ(view.details.Caption("ZoomPanel4"), "0, 7");
    EXPECT_EQ(VisiblePreviews(), 0);
}

TEST_F(Selection, BusyTitleRowAndARowWithoutItem) {
    ASSERT_EQ(Click(0, 1), TGridSelection::Rendered);
    // A busy container makes the click return before it changes anything, so the two blocks of
    // item 1 remain. The flag must be cleared again or the later clicks would be ignored too.
    o.ws.container.containerBusy = true;
    EXPECT_EQ(Click(0, 2), TGridSelection::Ignored);
    EXPECT_EQ(o.ws.graphics.render.shownBlockCount, 2);
    o.ws.container.containerBusy = false;

    // Row 0 is the title and row 99 lies beyond the grid. Both drop the rendered blocks but keep
    // the details of item 1, unlike the unknown ID below, which replaces the details as well.
    EXPECT_EQ(EffectsGridMouseUp(o.ws, view, 0, 0), TGridSelection::NoRow);
    EXPECT_EQ(EffectsGridMouseUp(o.ws, view, 0, 99), TGridSelection::NoRow);
    EXPECT_EQ(o.ws.graphics.render.shownBlockCount, 0);
    EXPECT_EQ(view.details.Caption("ObjectAdrEntryPanel3"), "1");

    // A row whose ID names no item: an empty view that says "None", and no stop.
    o.ws.container.AnlagenGrid.Cell(0, o.Row(0, 2)) = "4711";
    EXPECT_EQ(EffectsGridMouseUp(o.ws, view, 0, o.Row(0, 4711)), TGridSelection::NoItem);
    EXPECT_EQ(o.ws.container.currentItem, nullptr);
    EXPECT_EQ(view.details.Caption("ObjectAdrEntryPanel3"), "None");
    EXPECT_EQ(view.details.Caption("ObjectAdrEntryPanel4"), "None");
    EXPECT_EQ(view.details.Caption("ObjectAdrPanel1"), "");
    EXPECT_EQ(VisiblePreviews(), 0);

    // Text that is not a number is an error of its own kind: it throws, while a well-formed ID
    // without an item only gives NoItem.
    o.ws.container.AnlagenGrid.Cell(0, 1) = "x1";
    EXPECT_THROW(EffectsGridMouseUp(o.ws, view, 0, 1), ConversionError);
}

}  // namespace
}  // namespace gw
