#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "hexview/Statistics.h"
#include "session/Workspace.h"
#include "tests/hexview/HexTestSupport.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

using ::testing::ElementsAre;

std::string Flags(const std::string& found) {
    std::string flags = "Y";
    for (char c : found)
        flags += c == 'Y' ? ",Y" : ",N";
    return flags;
}

// Items 581 (every chunk kind, all three graphics groups), 13 (HEAD only) and 40 (VERSION2,
// HEAD and normal graphics without a shadow group).
struct StatsFixture {
    test::TempDir dir;
    RecordingHost host;
    Workspace ws{&host};
    std::span<const uint8_t> container;
    test::BuiltLayout layout;

    StatsFixture() {
        test::InitTestWorkspace(ws);
        test::ContainerBuilder b;
        b.AddTable(test::RampTable(1));
        test::ItemSpec full;
        full.id = 581;
        for (int k = 1; k <= 22; ++k)
            full.chunks.push_back(test::SampleChunk(k));
        full.house = test::HouseSpec{};
        full.house->normal.title = "Brauerei";
        full.house->shadow = test::GroupSpec{};
        full.house->effects = test::GroupSpec{};
        b.AddItem(full);
        test::ItemSpec head;
        head.id = 13;
        head.chunks = test::SampleChunks({2});
        b.AddItem(head);
        test::ItemSpec plain;
        plain.id = 40;
        plain.chunks = test::SampleChunks({1, 2});
        plain.house = test::HouseSpec{};
        b.AddItem(plain);
        if (!test::OpenContainerBytes(ws, dir / "Anlagen.dat", b.Build(&layout)))
            throw std::runtime_error("fixture did not open");
        container = {ws.files.containerImage().Data(), static_cast<size_t>(ws.files.loadedSize)};
    }
};

TEST(ShowBigStatistics, OneLinePerItemThenTheCount) {
    StatsFixture f;
    test::RecordingSink sink;
    ShowBigStatistics(f.container, f.ws.container.AnlagenGrid, sink);
    // 40: VERSION2, HEAD, HAEUSER, ENTRY, BODY2, ANIM, SOUND2, GFXDATA, TEXTURES; no SHADOW and
    // no second group.
    EXPECT_THAT(
        sink.lines,
        ElementsAre("    581:  " + Flags(std::string(32, 'Y')) + ",  Brauerei",
                    "     13:  " + Flags("NY" + std::string(30, 'N')) + ",  ",
                    "     40:  " + Flags("YY" + std::string(20, 'N') + "YYYYYYY" + "NNN") + ",  ",
                    "Numitems  3"));
}

TEST(ShowBigStatistics, RowsWithoutAnItemAndItemsRunningPastTheEnd) {
    StatsFixture f;
    // Cut in front of the last item: its row gets no line.
    test::RecordingSink sink;
    ShowBigStatistics(f.container.first(static_cast<size_t>(f.layout.itemPositions[2])),
                      f.ws.container.AnlagenGrid, sink);
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.lines[2], "Numitems  3");
    // Cut inside the last item: its size runs past the end, the lines before stay.
    sink.lines.clear();
    EXPECT_THROW(
        ShowBigStatistics(f.container.first(static_cast<size_t>(f.layout.itemPositions[2] + 40)),
                          f.ws.container.AnlagenGrid, sink),
        RangeError);
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_EQ(sink.lines[1].substr(0, 11), "     13:  Y");
}

TEST(IdentifierBox, Entries) {
    EXPECT_EQ(kIdentifierBoxEntries.front(), "ENTRY");
    EXPECT_EQ(kIdentifierBoxEntries[24], "ENTRY");
    EXPECT_EQ(kIdentifierBoxEntries[31], "BODY2");
    EXPECT_EQ(kIdentifierBoxEntries[32], "ANIM");
    EXPECT_EQ(kIdentifierBoxEntries[kBigStatisticsEntry], "Big Statistics");
}

}  // namespace
}  // namespace gw
