/*
 * Builds small container files in memory, opens each in a fresh workspace and checks what parsing
 * leaves behind. HouseSpec values go through a ContainerBuilder into bytes, TexturesOpened opens
 * those bytes, and the tests then read the item records, the grids, the block name list, the
 * effect list and the block references. Build also fills in the layout with the positions to
 * compare against, so the layout is of use only after opening. The last two tests do without a
 * container and call the name decoder and the grid appender directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "graphics/GraphicsState.h"
#include "graphics/TextureBlocks.h"
#include "session/OpenContainer.h"
#include "session/Startup.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

using test::BlockSpec;
using test::GroupSpec;
using test::HouseSpec;
using test::ItemSpec;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The order of the members matters: ws is given a pointer to host, so host is built before it and
// destroyed after it. dir comes first and so outlives everything that was opened from it.
struct TexturesOpened {
    test::TempDir dir;
    RecordingHost host;
    Workspace ws{&host};
    test::BuiltLayout layout;
    TexturesOpened() { test::InitTestWorkspace(ws); }
    void Open(const test::ContainerBuilder& b, bool autoCheck = true) {
        test::OpenContainerBytes(ws, dir / "a.dat", b.Build(&layout), autoCheck);
    }
    // Works by selecting the item, so each call moves the workspace's current item. An id that is
    // not there throws with the id in the message instead of dereferencing null. The tests go on
    // using an earlier reference after selecting another item.
    const TItemRecord& Item(int32_t id) {
        SelectItemById(ws.container, id);
        if (!ws.container.currentItem)
            throw std::runtime_error("no item " + std::to_string(id));
        return *ws.container.currentItem;
    }
    std::vector<std::string> Row(const TStringGrid& g, int r) const { return test::RowTexts(g, r); }
};

// The length of pixels is what the tests rely on: the lengths add up to the data offsets of the
// blocks that follow.
BlockSpec Block(std::string name, uint16_t w, uint16_t h, std::string pixels, uint16_t slot = 0) {
    BlockSpec b;
    b.name = std::move(name);
    b.width = w;
    b.height = h;
    b.paletteSlot = slot;
    b.pixels = std::move(pixels);
    return b;
}

// The blocks are copied into each zoom level, not moved, because every level gets the same list.
GroupSpec Group(const std::string& gfx, std::optional<std::string> title,
                std::vector<BlockSpec> blocks) {
    GroupSpec g;
    g.gfxName = gfx;
    g.title = std::move(title);
    for (auto& z : g.zoom)
        z.blocks = blocks;
    return g;
}

ItemSpec HouseItem(int32_t id, HouseSpec h) {
    ItemSpec i;
    i.id = id;
    i.chunks = test::SampleChunks({2, 22});
    i.house = std::move(h);
    return i;
}

// The three groups differ in names, sizes and pixel lengths, so a value taken from the wrong group
// or block shows up.
TEST(ParseHouseGraphics, AllThreeGroups) {
    HouseSpec h;
    h.normal = Group("haus\xE4", "Haus",
                     {Block("BSH____H", 3, 2, "abc"), Block("BSH_A__V", 5, 4, "de", 1)});
    h.shadow = Group("schatten", std::nullopt, {Block("BSH_____H", 7, 6, "sh")});
    h.effects = Group("rauch", "Rauch", {Block("BSH____Z", 9, 8, "fx")});
    h.shadowValues = {11, 12, 13};
    test::ContainerBuilder b;
    b.AddItem(HouseItem(12, h));
    TexturesOpened o;
    o.Open(b);
    const TItemRecord& r = o.Item(12);

    EXPECT_EQ(r.houseGraphicsPos, o.layout.housePositions[0]);
    EXPECT_GT(r.houseSize, 0);
    EXPECT_EQ(r.graphicsEntry.word1, 11);
    EXPECT_FLOAT_EQ(r.graphicsEntry.single3, 3.0f);
    EXPECT_THAT(r.shadowValues, ElementsAre(11, 12, 13));
    // Only the first count entries are compared, since count says how many codes were recorded.
    const std::vector<uint8_t> codes(r.chunkCodes.codes.begin(),
                                     r.chunkCodes.codes.begin() + r.chunkCodes.count);
    // 27 codes, nine to a row. The rows differ only in their first code, which is 30 in the second
    // row and 24 in the others.
    EXPECT_THAT(codes, ElementsAreArray<uint8_t>({24, 25, 26, 27, 28, 29, 29, 29, 35,  //
                                                  30, 25, 26, 27, 28, 29, 29, 29, 35,  //
                                                  24, 25, 26, 27, 28, 29, 29, 29, 35}));

    const TGraphicsGroup& n = r.normal();
    EXPECT_EQ(n.body2.words[5], 26);
    EXPECT_FLOAT_EQ(n.body2.singles[7], 4.0f);
    EXPECT_EQ(n.anim.values[3], 44);
    EXPECT_EQ(n.sound2.data[127], 127);
    EXPECT_EQ(n.gfxData.name, "haus\xE4");
    EXPECT_EQ(n.gfxData.words[9], 60);
    EXPECT_EQ(n.titleText, "Haus");
    ASSERT_EQ(n.zoom[1].blocks.size(), 2u);
    const TBshBlock& b1 = n.zoom[1].blocks[1];
    EXPECT_EQ(b1.name, "BSH_A__V");
    EXPECT_EQ(b1.width, 5);  // the words in front of the block's tag
    EXPECT_EQ(b1.height, 4);
    EXPECT_EQ(b1.paletteSlot, 1);
    EXPECT_EQ(b1.encoding, 2);
    EXPECT_EQ(b1.dataOffset, 3);  // behind "abc" in the zoom-1 data area
    EXPECT_EQ(n.zoom[0].firstWidth, 3);
    EXPECT_EQ(n.zoom[0].blockCount, 2);
    EXPECT_EQ(n.zoom[0].blocks[0].dataOffset, 0);
    EXPECT_EQ(r.effects().zoom[2].blocks[0].encoding, 0);
    EXPECT_EQ(r.blockErrorFlag, 0);

    // Grid columns 3 and 4 (converted to UTF-8), 8 the effects block name written last.
    EXPECT_EQ(o.ws.container.AnlagenGrid.Cell(3, 1), "haus\xC3\xA4");
    EXPECT_EQ(o.ws.container.AnlagenGrid.Cell(4, 1), "Haus");
    EXPECT_EQ(o.ws.container.AnlagenGrid.Cell(8, 1), "BSH____Z");
    // Row 0 is the header, so two rows mean one entry.
    ASSERT_EQ(o.ws.graphics.ShadowsGrid.RowCount(), 2);
    // The shadow group was built without a title, and the last column shows the house's title
    // "Haus" in its place. The effects row below has a title of its own.
    EXPECT_THAT(o.Row(o.ws.graphics.ShadowsGrid, 1), ElementsAre("12", "Haus", "schatten", "Haus"));
    ASSERT_EQ(o.ws.graphics.EffectsGrid.RowCount(), 2);
    EXPECT_THAT(o.Row(o.ws.graphics.EffectsGrid, 1), ElementsAre("12", "Haus", "rauch", "Rauch"));
    // The id is padded to four places and followed by one block name per group. The normal group
    // has two blocks, but only its first, BSH____H, is listed.
    EXPECT_THAT(o.ws.graphics.BshList,
                ElementsAre(kBshListHeader, "  12,BSH____H,BSH_____H,BSH____Z"));
    ASSERT_EQ(o.ws.graphics.EffectList.size(), 1u);
    // The pixels in front of the effects block are "abc", "de" and "sh", so its offset is 3 + 2 +
    // 2 = 7. Offsets run on through the groups of an item and do not start again at 0 for each.
    EXPECT_EQ(o.ws.graphics.EffectList[0].dataOffset, 3 + 2 + 2);
    EXPECT_EQ(o.ws.graphics.EffectList[0].masterId, 12);
    EXPECT_TRUE(o.ws.graphics.EffectList[0].unique);
    // Four blocks per zoom level, each with its data offset as key.
    EXPECT_EQ(o.ws.container.BlockRefList[2].Count(), 4u);
    EXPECT_EQ(o.ws.container.BlockRefList[0].Entries().back().key, 3 + 2 + 2);
}

// Four items that each lack something. Items 7 and 9 still get a line in the list, 8 and 10 get
// none.
TEST(ParseHouseGraphics, BshListLinesAndMissingGroups) {
    test::ContainerBuilder b;
    b.AddItem(HouseItem(7, HouseSpec{}));  // normal only
    HouseSpec zero;
    zero.zeroSize = true;
    b.AddItem(HouseItem(8, zero));
    HouseSpec noTextures;  // a group without TEXTURES adds neither name nor comma
    noTextures.normal.textureChunks = 0;
    // The effects group does have its TEXTURES, so the line of item 9 ends with a block name,
    // while the absent shadow group is still written as noshadow.
    noTextures.effects = GroupSpec{};
    b.AddItem(HouseItem(9, noTextures));
    HouseSpec noEntry;
    // Without the inner ENTRY the house is reported by a debug line that names the item, and the
    // items before it keep their results.
    noEntry.innerEntry = false;
    b.AddItem(HouseItem(10, noEntry));
    TexturesOpened o;
    o.Open(b);
    EXPECT_THAT(
        o.ws.graphics.BshList,
        ElementsAre(kBshListHeader, "   7,BSH____H,noshadow,noeffect", "   9,noshadow,BSH____H"));
    EXPECT_EQ(o.Item(8).houseSize, 0);
    EXPECT_EQ(o.Item(8).chunkCodes.count, 0);
    // A position of 0 stands for a TEXTURES chunk that was not found.
    EXPECT_EQ(o.Item(9).normal().texturesPos[0], 0);
    EXPECT_EQ(o.ws.graphics.ShadowsGrid.RowCount(), 1);
    // Only item 9 has an effects group, so its row is the single one below the header. No item has
    // a shadow group, which leaves that grid with the header alone.
    EXPECT_EQ(o.ws.graphics.EffectsGrid.RowCount(), 2);
    EXPECT_EQ(o.ws.graphics.EffectList.size(), 1u);
    EXPECT_THAT(o.host.debugLines,
                ::testing::Contains(::testing::HasSubstr("Item 10: HAEUSER at")));
}

TEST(ParseHouseGraphics, BlockCountsZeroShortAndFaulty) {
    HouseSpec zero;
    zero.normal.zoom[0].blocks = {};  // count 0: the cursor stays on the tag
    HouseSpec shortCount;
    // One chunk has to serve three zoom levels: the first level uses it up and the searches for
    // the other two find nothing.
    shortCount.normal.textureChunks = 1;
    // The stored count says 5 but only two blocks are written. The record keeps the stored 5,
    // while its block list holds the 2 that were found.
    shortCount.normal.zoom[0].blockCount = 5;
    shortCount.normal.zoom[0].blocks.assign(2, BlockSpec{});
    shortCount.normal.zoom[0].blocks[1].value20 = 0;
    test::ContainerBuilder b;
    b.AddItem(HouseItem(1, zero)).AddItem(HouseItem(2, shortCount));
    TexturesOpened o;
    o.Open(b);

    const TGraphicsGroup& z = o.Item(1).normal();
    // Every zoom level finds the same chunk again and no block name is written.
    EXPECT_EQ(z.texturesPos[0], z.texturesPos[1]);
    EXPECT_EQ(z.texturesPos[0], z.texturesPos[2]);
    EXPECT_TRUE(z.zoom[2].blocks.empty());
    // A normal group without a block name leaves no field at all, so noshadow follows the id
    // directly.
    EXPECT_EQ(o.ws.graphics.BshList[1], "   1,noshadow,noeffect");

    const TGraphicsGroup& s = o.Item(2).normal();
    EXPECT_EQ(s.zoom[0].blockCount, 5);
    EXPECT_EQ(s.zoom[0].blocks.size(), 2u);  // the three missing blocks are left out
    EXPECT_EQ(s.texturesPos[1], 0);          // the second and third searches fail: skipped
    EXPECT_EQ(s.texturesPos[2], 0);
    // The flag belongs to the single item: the short count sets it for item 2, while a count of
    // zero is no error and leaves item 1 at 0.
    EXPECT_EQ(o.Item(2).blockErrorFlag, 1);
    EXPECT_EQ(o.Item(1).blockErrorFlag, 0);
    // Item 1 has no blocks to enter, and of the two blocks of item 2 only one is entered.
    EXPECT_EQ(o.ws.container.BlockRefList[0].Count(), 1u);
}

TEST(ParseHouseGraphics, AutoCheckCorrectsKnownCounts) {
    // Every level holds 16 real blocks and stores a smaller count, so a count that is raised finds
    // blocks to read.
    auto group = [](int stored) {
        GroupSpec g;
        for (auto& z : g.zoom) {
            z.blocks.assign(16, BlockSpec{});
            z.blockCount = stored;
        }
        return g;
    };
    for (const bool autoCheck : {true, false}) {
        SCOPED_TRACE(autoCheck);
        test::ContainerBuilder b;
        HouseSpec h;
        h.normal = group(2);
        h.shadow = group(2);
        h.effects = group(2);
        // For item 2247 only the effects count is corrected, from 2 to 16. Normal and shadow keep
        // their 2, so the correction depends on the group as well as on the id.
        b.AddItem(HouseItem(2247, h));
        HouseSpec h750;
        // The stored 3 becomes 5 although 16 blocks are present, so the corrected number is not a
        // count of the blocks in the file.
        h750.normal = group(3);
        b.AddItem(HouseItem(750, h750));
        TexturesOpened o;
        o.Open(b, autoCheck);
        const TItemRecord& r = o.Item(2247);
        for (int z = 0; z < 3; ++z) {
            EXPECT_EQ(r.normal().zoom[z].blockCount, 2);
            EXPECT_EQ(r.shadow().zoom[z].blockCount, 2);
            EXPECT_EQ(r.effects().zoom[z].blockCount, autoCheck ? 16 : 2);
            EXPECT_EQ(r.effects().zoom[z].blocks.size(), autoCheck ? 16u : 2u);
            EXPECT_EQ(o.Item(750).normal().zoom[z].blockCount, autoCheck ? 5 : 3);
        }
    }
    // Direct calls with a count of 1: items 758 and 1394 get 5 and 16, and for 3996 the result is
    // 1.
    EXPECT_EQ(CorrectKnownTexturesFaults(758, kShadowGroup, 1), 5);
    EXPECT_EQ(CorrectKnownTexturesFaults(1394, kNormalGroup, 1), 16);
    EXPECT_EQ(CorrectKnownTexturesFaults(3996, kNormalGroup, 1), 1);
}

TEST(ParseHouseGraphics, EffectMastersIgnoreAsciiCase) {
    test::ContainerBuilder b;
    const char* names[] = {"Smoke", "SMOKE", "fire", "smoke"};
    const char* titles[] = {"T0", "T1", "T2", "T3"};
    for (int i = 0; i < 4; ++i) {
        HouseSpec h;
        h.effects = Group(names[i], titles[i], {BlockSpec{}});
        b.AddItem(HouseItem(40 + i, h));
    }
    TexturesOpened o;
    o.Open(b);
    ASSERT_EQ(o.ws.graphics.EffectList.size(), 4u);
    std::vector<std::pair<int32_t, bool>> got;
    for (const auto& e : o.ws.graphics.EffectList)
        got.emplace_back(e.masterId, e.unique);
    // The ids run from 40 to 43. "SMOKE" (41) and "smoke" (43) point back to 40, the first item
    // with that name, and are not unique; "fire" (42) is new and so is its own master.
    EXPECT_THAT(got, ElementsAre(std::pair(40, true), std::pair(40, false), std::pair(42, true),
                                 std::pair(40, false)));
    // A repeated effect keeps its own title; the master's would be T0.
    EXPECT_EQ(o.ws.graphics.EffectList[1].title, "T1");
    EXPECT_EQ(o.ws.graphics.EffectList[1].title2, "T1");
}

// Each size that bounds searches of an item's graphics must end inside the item: ending at the
// item's end is accepted, one byte further is refused, so that no item's graphics are looked
// for among the bytes of the items behind it.
TEST(ParseHouseGraphics, SizesReachingBehindTheItemAreRefused) {
    HouseSpec h;
    h.shadow = GroupSpec{};
    h.effects = Group("fx", "Rauch", {BlockSpec{}});
    ItemSpec item = HouseItem(5, h);
    item.trailing = std::string(40, '\0');
    test::ContainerBuilder b;
    b.AddItem(item);
    // Item 6 supplies bytes behind item 5, so a size one byte too long still ends inside the file.
    // The refusal therefore has to come from the item's end, not from the end of the file.
    b.AddItem(HouseItem(6, HouseSpec{}));
    test::BuiltLayout layout;
    const std::string good = b.Build(&layout);
    const auto readInt = [&](size_t at) {
        int32_t v;
        std::memcpy(&v, good.data() + at, 4);
        return int64_t{v};
    };
    const auto itemPos = static_cast<size_t>(layout.itemPositions[0]);
    // The item's size field lies 12 bytes into the item and does not count those 12 bytes, so they
    // are added: an item at 100 with size 500 ends at 612.
    const int64_t itemEnd = static_cast<int64_t>(itemPos) + readInt(itemPos + 12) + 12;
    const auto house = static_cast<size_t>(layout.housePositions[0]);
    // The inner ENTRY starts behind the 12 bytes in front of the house's size field and the 4
    // bytes of the field itself.
    const size_t inner = house + 16;
    // Searching from inner + 1 steps over the inner ENTRY, so the next hit is the one of the
    // effects. If there is none, find returns npos, which the assertion below rejects.
    const size_t effects = good.find("ENTRY", inner + 1);
    ASSERT_LT(effects, static_cast<size_t>(itemEnd));
    struct Case {
        const char* what;
        size_t sizeAt;      // the size field
        int64_t sizeToEnd;  // the size that ends exactly at the item's end
    };
    // The sizes of HAEUSER and the effects ENTRY count from the start of their tag, but that of
    // the graphics ENTRY counts from 12 bytes later. With the item's end at 1000 and inner at 400,
    // its largest size is 588.
    const Case cases[] = {
        {"HAEUSER", house + 12, itemEnd - static_cast<int64_t>(house)},
        {"Graphics ENTRY", inner + 12, itemEnd - static_cast<int64_t>(inner) - 12},
        {"Effects ENTRY", effects + 12, itemEnd - static_cast<int64_t>(effects)},
    };
    for (const auto& c : cases) {
        for (const int64_t past : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (past ? " one byte past" : " to the end"));
            // Each run patches a new copy, so exactly one size differs from the good file.
            std::string bytes = good;
            const auto v = static_cast<uint32_t>(c.sizeToEnd + past);
            std::memcpy(bytes.data() + c.sizeAt, &v, 4);
            TexturesOpened o;
            // The message gives the position of the tag, which is 12 bytes in front of the patched
            // size field.
            const std::string message =
                c.what + std::string(" at position ") + std::to_string(c.sizeAt - 12) +
                " runs past the end of its item (position " + std::to_string(itemEnd) + ")";
            if (past) {
                try {
                    test::OpenContainerBytes(o.ws, o.dir / "a.dat", bytes);
                    ADD_FAILURE() << "no error";
                } catch (const RangeError& e) {
                    EXPECT_THAT(e.what(), ::testing::HasSubstr(message));
                    EXPECT_THAT(e.what(), ::testing::StartsWith("Item 5 (ENTRY at position"));
                }
                continue;
            }
            ASSERT_TRUE(test::OpenContainerBytes(o.ws, o.dir / "a.dat", bytes));
            const TItemRecord& r = o.Item(5);
            // The last zoom level of each group is checked, because it shows that the longer size
            // did not stop the parse early.
            EXPECT_EQ(r.normal().zoom[2].blocks.size(), 1u);
            EXPECT_EQ(r.shadow().zoom[2].blocks.size(), 1u);
            EXPECT_EQ(r.effects().zoom[2].blocks.size(), 1u);
            EXPECT_EQ(r.effects().titleText, "Rauch");
            EXPECT_EQ(o.ws.container.itemList.size(), 2u);
        }
    }
}

TEST(EncodingFromBlockName, Codes) {
    struct Case {
        const char* name;  // 9 bytes: "BSH" and six more, c7 and c8 last
        uint16_t code;
        const char* logged;
    };
    // The position of a letter counts as well as the letter: H as c7 gives 1, as c8 it gives 3. An
    // A as c7 gives 5 when Z follows, but with a zero behind it the name is unknown, which gives 9
    // and logs the character's code, 65 for A and 81 for Q.
    const Case cases[] = {
        {"BSH____Z\0", 0, nullptr},         {"BSH____H\0", 1, nullptr},
        {"BSH____V\0", 2, nullptr},         {"BSH_____H", 3, nullptr},
        {"BSH_____V", 4, nullptr},          {"BSH____AZ", 5, nullptr},
        {"BSH____BZ", 6, nullptr},          {"BSH_____M", 7, nullptr},
        {"BSH_____A", 8, nullptr},          {"BSH____A\0", 9, "UnknownRGB? 65"},
        {"BSH_____Q", 9, "UnknownRGB? 81"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        Workspace ws(&host);
        // The image is filled by hand and no file is opened, so loadedSize has to be set here as
        // well.
        ws.files.containerImage().SetLength(16);
        // Exactly 9 bytes are copied by count, since some names contain a zero as their last byte
        // and a string copy would treat it as the end.
        std::memcpy(ws.files.containerImage().Data(), c.name, 9);
        ws.files.loadedSize = 16;
        EXPECT_EQ(EncodingFromBlockName(ws.ForGraphics(), 0), c.code);
        // The known names must log nothing, so a stray message fails the test too.
        if (c.logged)
            EXPECT_THAT(host.debugLines, ElementsAre(c.logged));
        else
            EXPECT_TRUE(host.debugLines.empty());
    }
}

TEST(TGridAppender, LeavesExactlyTheAppendedRows) {
    TStringGrid g;
    g.SetSize(4, 1);
    {
        // The inner scope ends the appender's life before the final count is checked; the exact
        // number of rows is only expected once it is destroyed.
        TGridAppender a(g);
        // Append returns the index of the new row. The header takes row 0, so the text "0" goes to
        // row 1 and "39" to row 40.
        for (int i = 0; i < 40; ++i)
            g.Cell(0, a.Append()) = std::to_string(i);
        // At least 41, not exactly: while the appender lives, the grid may hold spare rows.
        EXPECT_GE(g.RowCount(), 41);
    }
    EXPECT_EQ(g.RowCount(), 41);
    EXPECT_EQ(g.Cell(0, 40), "39");
}

}  // namespace
}  // namespace gw
