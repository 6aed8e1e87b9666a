#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Primitives.h"
#include "graphics/GraphicsState.h"
#include "graphics/TextureBlocks.h"
#include "session/ItemJson.h"
#include "session/OpenContainer.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

using namespace std::string_literals;
using test::ContainerBuilder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct Opened {
    test::TempDir dir;
    RecordingHost host;
    Workspace ws{&host};
    Opened() { test::InitTestWorkspace(ws); }
    bool Open(const std::string& bytes, const char* name = "Anlagen.dat", bool autoCheck = true) {
        host.debugLines.clear();
        host.progress.clear();
        return test::OpenContainerBytes(ws, dir / name, bytes, autoCheck);
    }
    std::vector<std::string> Column(const TStringGrid& g, int col) const {
        std::vector<std::string> out;
        for (int r = 1; r < g.RowCount(); ++r)
            out.push_back(g.Cell(col, r));
        return out;
    }
};

test::ItemSpec Item(int32_t id, std::vector<std::string> chunks = {}) {
    test::ItemSpec i;
    i.id = id;
    i.chunks = std::move(chunks);
    return i;
}

TEST(OpenContainer, ThreeItemsGiveRowsProgressAndDebugLines) {
    ContainerBuilder b;
    b.AddTable(test::RampTable(1)).AddTable(test::RampTable(2));
    b.AddItem(Item(10, test::SampleChunks({2, 22})));
    b.AddItem(Item(11));
    b.AddItem(Item(12, test::SampleChunks({2})));
    test::BuiltLayout layout;
    const std::string bytes = b.Build(&layout);
    Opened o;
    ASSERT_TRUE(o.Open(bytes));

    EXPECT_FALSE(o.ws.container.containerBusy);
    EXPECT_EQ(o.ws.container.currentItem, nullptr);
    ASSERT_EQ(o.ws.container.AnlagenGrid.RowCount(), 4);
    EXPECT_EQ(o.ws.container.AnlagenGrid.Cell(0, 0), "ID");  // title row from MainStrings
    EXPECT_THAT(o.Column(o.ws.container.AnlagenGrid, 0), ElementsAre("10", "11", "12"));
    EXPECT_THAT(o.Column(o.ws.container.AnlagenGrid, 1), ElementsAre("4", "", "4"));
    EXPECT_THAT(o.Column(o.ws.container.AnlagenGrid, 5), ElementsAre("1", "", ""));
    ASSERT_EQ(o.ws.container.itemList.size(), 3u);
    EXPECT_EQ(o.ws.container.itemList[1]->entry.position, layout.itemPositions[1]);

    const auto& p = o.host.progress;
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front().max, 4);
    EXPECT_EQ(p.front().position, 0);
    EXPECT_EQ(p.back().position, 3);
    EXPECT_EQ(o.host.processEventsCalls, 3);

    const std::string size = std::to_string(layout.size);
    EXPECT_THAT(
        o.host.debugLines,
        ElementsAre("Allocating memory", "Color table size 3", "Creating color table finished",
                    "Creating item table info 4", "Anlagengrösse: " + size,
                    "Zoom high :" + PadNumber(layout.tailTextures[0] + 24, 10, true),
                    "Zoom med  :" + PadNumber(layout.tailTextures[1] + 24, 10, true),
                    "Zoom low  :" + PadNumber(layout.tailTextures[2] + 24, 10, true)));
    EXPECT_EQ(o.ws.container.zoomDataBase[2], layout.tailTextures[2] + 24);
}

TEST(OpenContainer, NestedEntryTagsAreNotItems) {
    ContainerBuilder b;
    test::ItemSpec item = Item(5, test::SampleChunks({2}));
    item.house = test::HouseSpec{};
    item.house->effects = test::GroupSpec{};
    b.AddItem(item);
    b.AddItem(Item(6));
    Opened o;
    ASSERT_TRUE(o.Open(b.Build()));
    EXPECT_THAT(o.Column(o.ws.container.AnlagenGrid, 0), ElementsAre("5", "6"));
    EXPECT_EQ(o.ws.container.itemList.size(), 2u);
}

TEST(OpenContainer, TexturesTagCloserThan100BytesIsSkipped) {
    ContainerBuilder b;
    b.AddItem(Item(1));
    b.minTailData = 0;  // the first tail chunk holds no data, so the second follows at +24
    b.tailTextures = 3;
    test::BuiltLayout layout;
    std::string bytes = b.Build(&layout);
    bytes += std::string(100, '\0') + "TEXTURES" + std::string(16, '\0');
    Opened o;
    ASSERT_TRUE(o.Open(bytes));
    const int32_t fourth = static_cast<int32_t>(layout.size + 100);
    EXPECT_EQ(o.ws.container.zoomDataBase[0], layout.tailTextures[0] + 24);
    // The second and third tags lie 24 and 48 bytes behind the first: skipped. The third
    // search starts 100 bytes behind the fourth tag and fails: level 2 keeps its 0.
    EXPECT_EQ(o.ws.container.zoomDataBase[1], fourth + 24);
    EXPECT_EQ(o.ws.container.zoomDataBase[2], 0);
}

TEST(OpenContainer, SecondOpenHoldsOnlyTheNewContainer) {
    ContainerBuilder first;
    first.AddTable(test::RampTable(7)).AddTable(test::RampTable(8));
    test::ItemSpec fx =
        Item(70, {test::SampleChunk(2), test::Chunk("COLORS", test::ByteWriter().i32(8))});
    fx.house = test::HouseSpec{};
    fx.house->shadow = test::GroupSpec{};
    fx.house->effects = test::GroupSpec{};
    first.AddItem(fx).AddItem(Item(71, test::SampleChunks({22})));

    ContainerBuilder second;
    second.AddTable(test::RampTable(9));
    second.AddItem(Item(90));

    Opened o;
    ASSERT_TRUE(o.Open(first.Build(), "a.dat"));
    ASSERT_EQ(o.ws.graphics.ShadowsGrid.RowCount(), 2);
    ASSERT_EQ(o.ws.graphics.EffectList.size(), 1u);
    ASSERT_GT(o.ws.container.BlockRefList[0].Count(), 0u);
    SelectItemById(o.ws.container, 70);
    ASSERT_TRUE(
        SelectItemColourTable(o.ws.ForGraphics(), *o.ws.container.currentItem, kNormalGroup));

    ASSERT_TRUE(o.Open(second.Build(), "b.dat"));
    EXPECT_THAT(o.Column(o.ws.container.AnlagenGrid, 0), ElementsAre("90"));
    // No stale cells from the first container's row 1.
    EXPECT_THAT(test::RowTexts(o.ws.container.AnlagenGrid, 1),
                ::testing::Each(::testing::AnyOf("90", "")));
    EXPECT_EQ(o.ws.container.itemList.size(), 1u);
    EXPECT_EQ(o.ws.graphics.ShadowsGrid.RowCount(), 1);
    EXPECT_EQ(o.ws.graphics.EffectsGrid.RowCount(), 1);
    EXPECT_TRUE(o.ws.graphics.EffectList.empty());
    EXPECT_EQ(o.ws.container.BlockRefList[0].Count(), 0u);
    EXPECT_EQ(o.ws.graphics.BshList.size(), 1u);
    ASSERT_EQ(o.ws.graphics.colourTables.size(), 1u);
    EXPECT_EQ(o.ws.graphics.colourTables[0].id, 9);
    EXPECT_EQ(FindColourTable(o.ws.graphics, 7), nullptr);
    EXPECT_THAT(o.Column(o.ws.graphics.ColourGrid, 1), ElementsAre("9"));
}

TEST(OpenContainer, FileWithoutAnlagenIsRefusedAndTheOpenContainerStays) {
    ContainerBuilder good;
    good.AddItem(Item(7));
    ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    b.anlagenTag = false;
    b.AddItem(Item(1));
    // An ANLAGEN tag split by the 1 MB blocks the check reads in is still found.
    const std::string late = std::string((size_t{1} << 20) - 3, '\0') + good.Build().substr(16);
    Opened o;
    ASSERT_TRUE(o.Open(good.Build()));
    const std::string openPath = o.ws.settings.paths.anlagen;
    // ENTRY tags of tables are not items; a text file or an empty file is no container either.
    for (const std::string& bytes :
         {b.Build(), std::string("ENTRY"), std::string(), std::string("ANLAGE\nN")}) {
        EXPECT_THROW(o.Open(bytes, "other.dat"), ContainerError);
        EXPECT_TRUE(o.host.debugLines.empty());
        EXPECT_EQ(o.ws.settings.paths.anlagen, openPath);
        EXPECT_THAT(o.Column(o.ws.container.AnlagenGrid, 0), ElementsAre("7"));
        EXPECT_EQ(o.ws.container.itemList.size(), 1u);
        EXPECT_FALSE(o.ws.container.containerBusy);
    }
    ASSERT_TRUE(o.Open(late, "late.dat"));
    EXPECT_EQ(o.ws.settings.paths.anlagen, PathToUtf8(o.dir / "late.dat"));
}

TEST(OpenContainer, AnlagenAtPositionZero) {
    ContainerBuilder b;
    b.AddItem(Item(3));
    std::string bytes = b.Build();
    bytes = bytes.substr(16);  // drop the header: ANLAGEN is the first byte
    Opened o;
    // The int32 at offset 12 is part of the ANLAGEN tag's padding now.
    ASSERT_TRUE(o.Open(bytes));
    EXPECT_THAT(o.Column(o.ws.container.AnlagenGrid, 0), ElementsAre("3"));
}

TEST(OpenContainer, MissingFileKeepsTheOpenContainer) {
    ContainerBuilder b;
    b.AddItem(Item(1));
    Opened o;
    ASSERT_TRUE(o.Open(b.Build()));
    o.ws.container.containerBusy = true;
    EXPECT_FALSE(OpenContainer(o.ws, o.dir / "missing.dat", {true, false}));
    EXPECT_EQ(o.host.messages.size(), 1u);
    EXPECT_EQ(o.ws.container.itemList.size(), 1u);
    EXPECT_FALSE(o.ws.container.containerBusy);
}

// Damaged containers: every one ends the open with a message naming the item and a position,
// keeps the rows built before, and leaves containerBusy set.
TEST(OpenContainer, DamagedContainersEndWithClearMessages) {
    auto base = [] {
        ContainerBuilder b;
        b.AddTable(test::RampTable(1));
        b.AddItem(Item(1, test::SampleChunks({2, 22})));
        return b;
    };
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        int rowsKept;  // items listed before the damaged one
        std::string message;
    };
    const Case cases[] = {
        {"ENTRY size past the end",
         [&] {
             auto b = base();
             auto i = Item(2, test::SampleChunks({2}));
             i.sizeField = 1 << 30;
             b.AddItem(i);
             b.tailTextures = 0;
             return b.Build();
         },
         1, "Item 2 (ENTRY at position"},
        {"chunk data cut by the end of the file",
         [&] {
             auto b = base();
             b.AddItem(Item(2, {test::SampleChunk(4).substr(0, 30)}));
             b.tailTextures = 0;
             return b.Build();
         },
         1, "chunk PROD3 at position"},
        {"ENTRY tag cut by the end of the file",
         [&] {
             std::string s = base().Build();
             return s + "ENTRY\0\0\0"s;
         },
         1, "Item ? (ENTRY at position"},
        {"chunk name cut by the end of the file",
         [&] {
             auto b = base();
             b.AddItem(Item(2, test::SampleChunks({2, 3})));
             b.tailTextures = 0;
             std::string s = b.Build();
             return s.substr(0, s.rfind("PRODTYPE") + 4);
         },
         1, "runs past the end of the file"},
        {"size with the top bit set",
         [&] {
             auto b = base();
             b.AddItem(Item(2, {test::Chunk("HEAD", std::string(40, '\1'), 0x80000000LL)}));
             return b.Build();
         },
         1, "chunk HEAD at position"},
        {"more FIREPOS points than the table holds",
         [&] {
             auto b = base();
             b.AddItem(Item(2, {test::Chunk("FIREPOS", std::string(22 * 12, '\0'))}));
             return b.Build();
         },
         1, "22 points in a table of 21"},
        {"negative ENTRANCE grid coordinate",
         [&] {
             auto b = base();
             b.AddItem(Item(2, {test::Chunk("ENTRANCE", test::ByteWriter().f32(-1).f32(0))}));
             return b.Build();
         },
         1, "ENTRANCE grid coordinate"},
        {"huge block count",
         [&] {
             auto b = base();
             auto i = Item(2);
             i.house = test::HouseSpec{};
             i.house->normal.zoom[0].blockCount = 0x7FFFFFFF;
             i.house->normal.zoom[0].blocks.assign(300, test::BlockSpec{});
             b.AddItem(i);
             return b.Build();
         },
         1, "block index 256 above 255"},
        {"type text running on into the next item",
         [&] {
             auto b = base();
             b.AddItem(Item(2, {test::Chunk("PRODTYPE", "PT1")}));  // no zero byte
             b.AddItem(Item(3));
             return b.Build();
         },
         1, "runs past the end of its item"},
        {"HAEUSER size past the end",
         [&] {
             auto b = base();
             b.AddItem(Item(2, {test::Chunk("HAEUSER", "", 1 << 29)}));
             return b.Build();
         },
         1, "chunk HAEUSER at position"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Opened o;
        try {
            o.Open(c.bytes());
            ADD_FAILURE() << "no error";
        } catch (const GildwerkError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
            EXPECT_THAT(e.what(), HasSubstr("position"));
        }
        EXPECT_TRUE(o.ws.container.containerBusy);
        ASSERT_GE(o.ws.container.AnlagenGrid.RowCount(), c.rowsKept + 1);
        EXPECT_EQ(o.ws.container.AnlagenGrid.Cell(0, 1), "1");
        EXPECT_EQ(o.ws.container.itemList.size(), static_cast<size_t>(c.rowsKept + 1));
    }
}

TEST(OpenContainer, CountItemsOnTruncatedSizeStillListsTheItem) {
    Opened o;
    // A file that is only an ANLAGEN tag and an ENTRY tag without its size.
    EXPECT_THROW(o.Open("ANLAGEN\0\0\0\0\0\0\0\0\0ENTRY\0\0"s), RangeError);
    EXPECT_EQ(o.ws.container.AnlagenGrid.RowCount(), 2);
}

// The zoom data bases come from the TEXTURES tags noted while the items were counted; they
// must be the ones the plain searches find, whatever the tail holds.
TEST(OpenContainer, ZoomDataBasesMatchThePlainSearches) {
    std::mt19937 rng(3);
    const char* pieces[] = {"TEXTURES", "TEXTURE", "EXTURES", "T", "S", "ENTR", "xxxxxxxx"};
    for (int round = 0; round < 60; ++round) {
        ContainerBuilder b;
        b.AddItem(Item(1));
        b.tailTextures = static_cast<int>(rng() % 4);
        b.minTailData = rng() % 150;
        std::string bytes = b.Build();
        const int n = static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) {
            bytes += pieces[rng() % std::size(pieces)];
            bytes += std::string(rng() % 60, static_cast<char>('a' + rng() % 3));
        }
        if (rng() % 2)
            bytes += "TEXTUR";  // cut by the end of the file
        Opened o;
        ASSERT_TRUE(o.Open(bytes));
        const TItemRecord& last = *o.ws.container.itemList.back();
        const int32_t lastScanPos = last.entry.position + last.entry.size + 7;
        std::array<int32_t, 3> expected{};
        int32_t p = lastScanPos;
        expected[0] = FindTextForward(o.ws.files, 0, -1, "TEXTURES", p) ? p + 24 : lastScanPos;
        for (size_t z = 1; z < 3; ++z) {
            p = std::min(p + 100, o.ws.files.loadedSize);
            if (FindTextForward(o.ws.files, 0, -1, "TEXTURES", p))
                expected[z] = p + 24;
        }
        EXPECT_EQ(o.ws.container.zoomDataBase, expected) << "round " << round;
    }
}

// Behind the items of a large container the ENTRY search runs on several threads, which take
// the pixel data in pieces, while another thread has read the file's pages ahead: the item
// count and the zoom data bases stay those of the plain searches, with TEXTURES tags on and
// around the borders of the pieces.
TEST(OpenContainer, LargeTailGivesThePlainSearchesResults) {
    ContainerBuilder b;
    for (int32_t id = 1; id <= 40; ++id)
        b.AddItem(Item(id));
    std::string bytes = b.Build();
    const size_t items = bytes.size();
    bytes.resize(items + (size_t{24} << 20), 'x');
    for (const size_t at :
         {size_t{5} << 20, (size_t{8} << 20) - 3, size_t{8} << 20, (size_t{13} << 20) + 50})
        bytes.replace(items + at, 8, "TEXTURES");
    Opened o;
    ASSERT_TRUE(o.Open(bytes));
    ASSERT_EQ(o.ws.container.itemList.size(), 40u);
    const TItemRecord& last = *o.ws.container.itemList.back();
    int32_t p = last.entry.position + last.entry.size + 7;
    std::array<int32_t, 3> expected{};
    for (size_t z = 0; z < 3; ++z) {
        ASSERT_TRUE(FindTextForward(o.ws.files, 0, -1, "TEXTURES", p));
        expected[z] = p + 24;
        p += 100;
    }
    EXPECT_EQ(o.ws.container.zoomDataBase, expected);
}

// Random damage to a container with every chunk kind and all graphics groups: the open either
// succeeds or ends with a GildwerkError; nothing else escapes (run under the sanitizers too).
TEST(OpenContainer, RandomDamageNeverEscapes) {
    ContainerBuilder b;
    b.AddTable(test::RampTable(1)).AddTable(test::RampTable(2));
    for (int32_t id : {10, 11}) {
        test::ItemSpec item = Item(id);
        for (int k = 1; k <= 22; ++k)
            item.chunks.push_back(test::SampleChunk(k));
        item.house = test::HouseSpec{};
        item.house->shadow = test::GroupSpec{};
        item.house->effects = test::GroupSpec{};
        item.house->effects->title = "fx";
        b.AddItem(item);
    }
    const std::string good = b.Build();
    std::mt19937 rng(11);
    Opened o;
    int failed = 0;
    for (int round = 0; round < 400; ++round) {
        std::string bytes = good;
        const int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % bytes.size();
            switch (rng() % 4) {
                case 0:  // one byte
                    bytes[at] = static_cast<char>(rng());
                    break;
                case 1:  // a size field blown up or made negative
                    for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
                        bytes[at + i] = static_cast<char>(rng() % 2 ? 0xFF : 0x7F);
                    break;
                case 2:  // cut
                    bytes.resize(at);
                    break;
                default:  // a stray tag
                    bytes.insert(at, rng() % 2 ? "ENTRY" : "BSH");
                    break;
            }
            if (bytes.empty())
                bytes.push_back('x');
        }
        try {
            o.Open(bytes);
        } catch (const GildwerkError&) {
            ++failed;
        }
    }
    EXPECT_GT(failed, 0);
}

// Everything an open builds besides the records, as text, for comparing two opens. Without
// graphics lists, their place says whether they stayed empty.
// With records, each record's JSON is part of it.
std::vector<std::string> OpenOutcome(const std::filesystem::path& file, bool keepRecords,
                                     bool graphicsLists = true,
                                     const TReadAheadOptions& readAhead = {},
                                     bool records = false) {
    RecordingHost host;
    Workspace ws{&host};
    test::InitTestWorkspace(ws);
    std::vector<std::string> out;
    TOpenOptions options;
    options.writeSettings = false;
    options.keepRecords = keepRecords;
    options.graphicsLists = graphicsLists;
    options.readAhead = readAhead;
    try {
        OpenContainer(ws, file, options);
        out.push_back("opened");
    } catch (const GildwerkError& e) {
        out.push_back(std::string("error: ") + e.what());
    }
    auto grid = [&](const char* name, const TStringGrid& g) {
        out.push_back(std::string(name) + " " + std::to_string(g.RowCount()));
        for (int r = 0; r < g.RowCount(); ++r)
            for (const std::string& cell : g.Row(r))
                out.push_back(cell);
    };
    grid("items", ws.container.AnlagenGrid);
    grid("colours", ws.graphics.ColourGrid);
    if (graphicsLists) {
        grid("shadows", ws.graphics.ShadowsGrid);
        grid("effects", ws.graphics.EffectsGrid);
        for (const std::string& line : ws.graphics.BshList)
            out.push_back("bsh " + line);
        for (const TEffectEntry& e : ws.graphics.EffectList)
            out.push_back("effect " + std::to_string(e.id) + " " + std::to_string(e.masterId) +
                          " " + std::to_string(e.unique) + " " + e.graphicsName + "|" + e.title +
                          "|" + e.title2 + " " + std::to_string(e.dataOffset));
        for (const TBlockRefList& list : ws.container.BlockRefList)
            list.ForEach([&](const TBlockRef& r) {
                out.push_back("ref " + std::to_string(r.key) + " " + std::to_string(r.itemId));
            });
    } else {
        bool empty = ws.graphics.ShadowsGrid.RowCount() == 1 &&
                     ws.graphics.EffectsGrid.RowCount() == 1 && ws.graphics.BshList.size() == 1 &&
                     ws.graphics.EffectList.empty();
        for (const TBlockRefList& list : ws.container.BlockRefList)
            list.ForEach([&](const TBlockRef&) { empty = false; });
        out.push_back(empty ? "graphics lists empty" : "graphics lists filled");
    }
    for (int32_t base : ws.container.zoomDataBase)
        out.push_back("zoom " + std::to_string(base));
    for (const std::string& line : host.debugLines)
        out.push_back("debug " + line);
    for (const std::string& line : host.messages)
        out.push_back("message " + line);
    for (const auto& p : host.progress)
        out.push_back("progress " + std::to_string(static_cast<int>(p.bar)) + " " +
                      std::to_string(p.position) + " " + std::to_string(p.max));
    out.push_back("busy " + std::to_string(ws.container.containerBusy));
    if (records)
        for (const auto& record : ws.container.itemList)
            out.push_back(ItemJson(*record).dump());
    // Without records nothing is left to point to, after an error too.
    if (!keepRecords) {
        out.push_back("records " + std::to_string(ws.container.itemList.size()));
        out.push_back("current item " + std::to_string(ws.container.currentItem != nullptr));
    }
    return out;
}

// An open's outcome without the shadow and effect grids: the line "shadows N" or "effects N"
// and the cells of its N rows.
std::vector<std::string> WithoutGraphicsGrids(const std::vector<std::string>& outcome) {
    std::vector<std::string> out;
    for (size_t i = 0; i < outcome.size(); ++i) {
        const std::string& line = outcome[i];
        if (line.starts_with("shadows ") || line.starts_with("effects ")) {
            static_assert(kShadowsGridCols == kEffectsGridCols);
            i += std::stoul(line.substr(8)) * kShadowsGridCols;
            continue;
        }
        out.push_back(line);
    }
    return out;
}

// A container with every chunk kind and graphics group in its items, and behind them item 2247
// (a block count AutoCheck corrects) with an effects group.
std::string SoundContainer(int itemCount, int64_t totalBytes) {
    ContainerBuilder b = test::LargeContainer(itemCount, totalBytes);
    test::ItemSpec item = Item(2247);
    item.house = test::HouseSpec{};
    item.house->effects = test::GroupSpec{};
    item.house->effects->title = "fx";
    b.AddItem(item);
    return b.Build();
}

// A copy of a container with up to three places damaged (none in round 0): bytes overwritten
// or an "ENTRY" or "BSH" tag put in.
std::string Damaged(std::string bytes, std::mt19937& rng, int round) {
    for (int e = 0; round > 0 && e < 1 + static_cast<int>(rng() % 3); ++e) {
        const size_t at = rng() % bytes.size();
        if (rng() % 3 == 0)
            bytes.insert(at, rng() % 2 ? "ENTRY" : "BSH");
        else
            for (int i = 0; i < 4 && at + i < bytes.size(); ++i)
                bytes[at + i] = static_cast<char>(rng() % 2 ? 0xFF : rng());
    }
    return bytes;
}

// An open that keeps no records (the items command) builds the same grids, lists, block
// references and zoom data bases, with the same debug lines, progress and messages, as one that
// keeps them: on a sound container with every chunk kind and graphics group, and on damaged
// copies of it that end the open at many different places. Without the graphics lists too, the
// item and colour grids, zoom data bases, lines, progress and messages stay the same.
TEST(OpenContainer, WithoutRecordsTheGridsAndListsStayTheSame) {
    const std::string good = SoundContainer(6, 60000);
    test::TempDir dir;
    std::mt19937 rng(29);
    int failed = 0;
    for (int round = 0; round < 120; ++round) {
        test::WriteFile(dir / "Anlagen.dat", Damaged(good, rng, round));
        std::vector<std::string> kept = OpenOutcome(dir / "Anlagen.dat", true);
        const std::vector<std::string> notKept = OpenOutcome(dir / "Anlagen.dat", false);
        failed += kept.front() != "opened";
        kept.push_back("records 0");
        kept.push_back("current item 0");
        ASSERT_EQ(kept, notKept) << "round " << round;

        std::vector<std::string> lean = OpenOutcome(dir / "Anlagen.dat", false, false);
        const auto lists = std::find(lean.begin(), lean.end(), "graphics lists empty");
        ASSERT_NE(lists, lean.end()) << "round " << round;
        lean.erase(lists);
        std::erase_if(kept, [](const std::string& line) {
            return line.starts_with("bsh ") || line.starts_with("effect ") ||
                   line.starts_with("ref ");
        });
        ASSERT_EQ(WithoutGraphicsGrids(kept), lean) << "round " << round;
    }
    EXPECT_GT(failed, 0);
}

// Items read ahead on other threads come out as the scan's own reading would have them: the
// records, grids, lists, block references, zoom data bases, debug lines, progress and
// messages are the same. On damaged copies of a container of 150 items (more than the items
// read ahead at once), with and without records and graphics lists; on a container that runs
// out of budget in its middle; with every item read ahead and published, with and without
// other threads, and with the scan's thread reading where it finds an item not yet taken.
TEST(OpenContainer, ReadingAheadChangesNothing) {
    TReadAheadOptions published;
    published.minItems = 1;
    published.scanReadsInline = false;
    TReadAheadOptions publishedOnThreads = published;
    publishedOnThreads.threads = 2;
    TReadAheadOptions mixed;
    mixed.minItems = 1;
    mixed.threads = 3;
    const TReadAheadOptions ways[] = {published, publishedOnThreads, mixed};

    const std::string good = SoundContainer(150, 200000);
    test::TempDir dir;
    const auto file = dir / "Anlagen.dat";
    std::mt19937 rng(31);
    int failed = 0;
    for (int round = 0; round < 24; ++round) {
        test::WriteFile(file, Damaged(good, rng, round));
        const bool keep = round % 4 != 1;
        const bool lists = round % 4 != 2;
        const bool records = keep && round % 8 == 0;  // written out as JSON, which takes time
        const auto serial = OpenOutcome(file, keep, lists, {}, records);
        failed += serial.front() != "opened";
        for (const TReadAheadOptions& way : ways)
            ASSERT_EQ(OpenOutcome(file, keep, lists, way, records), serial)
                << "round " << round << ", " << way.threads << " threads";
    }
    EXPECT_GT(failed, 0);
    EXPECT_LT(failed, 24);

    // In a child process, which gives back the memory the opens take, where this one would keep
    // it for the tests that measure memory after this one.
    test::WriteFile(file, test::LongTextsContainer(8000, 1100));
    const test::ChildResult r = test::RunInChild([&] {
        const auto serial = OpenOutcome(file, true);
        if (serial.front().find("bytes of memory, more than a file of") == std::string::npos)
            return "not over the budget: " + serial.front();
        for (const TReadAheadOptions& way : ways)
            if (OpenOutcome(file, true, true, way) != serial)
                return "another outcome with " + std::to_string(way.threads) + " threads";
        return std::string("the same outcome");
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.report, "the same outcome");
}

// Hostile containers: whatever a file of S bytes claims, the open takes at most 8 x S + 64 MB
// at its peak (measured in a child process, the test process's own pages included), and ends
// with the table or with a message. Searches stay inside each item, and what the items carry
// (records, texts, blocks, block references, grid rows, list lines) is counted against one
// budget.
TEST(OpenContainer, HostileContainersStayWithinTheMemoryBound) {
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        const char* outcome;  // part of the message; empty: the open succeeds
    };
    const Case cases[] = {
        {"graphics of 14000 items reaching into one shared tail",
         [] { return test::SharedTailContainer(14000); }, "14000 items are more than a file of"},
        {"graphics of 2000 items reaching into one shared tail",
         [] { return test::SharedTailContainer(2000); },
         "Item 1 (ENTRY at position 32): chunk HAEUSER at position 56: HAEUSER at position 56 "
         "runs past the end of its item (position 106)"},
        {"2304 blocks in each of 1000 items", [] { return test::ManyBlocksContainer(1000); },
         "bytes of memory, more than a file of"},
        {"long texts in each of 8000 items", [] { return test::LongTextsContainer(8000, 1100); },
         "bytes of memory, more than a file of"},
        {"2304 blocks in each of 40 items", [] { return test::ManyBlocksContainer(40); }, ""},
        {"long texts in each of 2000 items", [] { return test::LongTextsContainer(2000, 1100); },
         ""},
        {"6000 empty items of 24 bytes",
         [] {
             std::string bytes = "ANLAGEN" + std::string(9, '\0');
             for (int i = 0; i < 6000; ++i)
                 bytes += std::string("ENTRY\0\0\0\0\0\0\0\x08\0\0\0\0\0\0\0\x01\0\0\0", 24);
             return bytes;
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        int64_t size = 0;
        {
            const std::string bytes = c.bytes();
            size = static_cast<int64_t>(bytes.size());
            test::WriteFile(dir / "Anlagen.dat", bytes);
        }
        const test::ChildResult r = test::RunInChild([&] {
            RecordingHost host;
            Workspace ws{&host};
            test::InitTestWorkspace(ws);
            try {
                OpenContainer(ws, dir / "Anlagen.dat", {true, false});
                return "opened " + std::to_string(ws.container.itemList.size()) + " items";
            } catch (const GildwerkError& e) {
                return std::string(e.what());
            }
        });
        EXPECT_EQ(r.exitCode, 0) << r.report;
        if (*c.outcome) {
            EXPECT_THAT(r.report, HasSubstr(c.outcome));
        } else {
            EXPECT_THAT(r.report, ::testing::StartsWith("opened"));
        }
        if (test::kPeakMemoryMeasurable) {
            EXPECT_LE(r.peakBytes, 8 * size + (int64_t{64} << 20))
                << r.peakBytes / 1024 << " KB at the peak for a file of " << size << " bytes";
        }
    }
}

TEST(OpenContainer, ImplausiblyManyItemsAreRefused) {
    // 70000 items of 24 bytes each: far more records than 1.7 MB of file can fill.
    std::string item("ENTRY\0\0\0\0\0\0\0\x08\0\0\0\0\0\0\0\x01\0\0\0", 24);
    std::string bytes = "ANLAGEN" + std::string(9, '\0');
    for (int i = 0; i < 70000; ++i)
        bytes += item;
    Opened o;
    try {
        o.Open(bytes);
        ADD_FAILURE() << "no error";
    } catch (const RangeError& e) {
        EXPECT_THAT(e.what(), HasSubstr("70000 items are more than a file of"));
    }
    EXPECT_TRUE(o.ws.container.itemList.empty());
    // A thousand of them are fine.
    bytes.resize(16 + 1000 * 24);
    ASSERT_TRUE(o.Open(bytes));
    EXPECT_EQ(o.ws.container.itemList.size(), 1000u);
}

}  // namespace
}  // namespace gw
