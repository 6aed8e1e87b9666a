#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "graphics/BlockDecode.h"
#include "tests/cli/CliRun.h"
#include "tests/support/BlockEncoder.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A group of `count` drawn blocks at zoom 0 whose first block's palette slot is `slot`.
test::GroupSpec Group(int count, uint16_t slot, std::string title) {
    test::GroupSpec g;
    for (auto& zoom : g.zoom)
        for (auto& block : zoom.blocks)
            block.pixels = test::EncodeBlock(test::SpritePicture(4, 2, 3), TBlockCoding::OneByte);
    g.zoom[0].blocks.assign(static_cast<size_t>(count), g.zoom[0].blocks[0]);
    g.zoom[0].blocks[0].paletteSlot = slot;
    g.title = std::move(title);
    return g;
}

// Items 12 (every chunk kind, normal and shadow graphics), 13 (palette slot 7) and 14 (HEAD
// Byte1 0).
fs::path WriteDetailsFixture(const test::TempDir& dir) {
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(1)).AddTable(test::RampTable(2));
    test::ItemSpec full;
    full.id = 12;
    for (int k = 1; k <= 22; ++k)
        full.chunks.push_back(test::SampleChunk(k));
    test::HouseSpec h;
    h.normal = Group(5, 0, "Haus");
    h.shadow = Group(2, 1, "Schatten");
    full.house = h;
    b.AddItem(full);
    test::ItemSpec wrong = full;
    wrong.id = 13;
    wrong.house->normal = Group(1, 7, "Falsch");
    b.AddItem(wrong);
    test::ItemSpec empty;
    empty.id = 14;
    empty.chunks = {test::Chunk("HEAD", std::string(56, '\0')), test::SampleChunk(22)};
    b.AddItem(empty);
    const fs::path file = dir / "Anlagen.dat";
    b.WriteTo(file);
    return file;
}

TEST(DetailsCli, PrintsEveryControlOfTheViewByName) {
    test::TempDir dir;
    const std::string file = test::Quoted(WriteDetailsFixture(dir));
    test::CliResult r = test::RunCli(dir, "details " + file + " 12");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["ObjectAdrEntryPanel3"], "12");
    EXPECT_EQ(j["ObjectHeadPanel1"], "4");
    EXPECT_EQ(j["ObjectHeadPanel33"], "1.500000");
    EXPECT_EQ(j["ObjectVerPanel8"], "8");
    EXPECT_EQ(j["ObjectTitlePanel"], "Haus");
    EXPECT_EQ(j["ObjectsTitlePanel"], "Schatten");
    EXPECT_EQ(j["ObjecteTitlePanel"], "");
    EXPECT_EQ(j["MergeYPanelN"], "2");  // 5 blocks: 6 cells, 2 rows of 3
    EXPECT_EQ(j["MergeXPanelN"], "3");
    EXPECT_EQ(j["PalIDPanel"], "1");
    EXPECT_EQ(j["Conpo2Memo"][0], "Ori 0:   01 02");
    EXPECT_EQ(j["WPlaneMemo"].size(), 4u);
    EXPECT_EQ(j["BSHMemoN"][0], "Zoom 0");
    EXPECT_EQ(j["ProdTypeComboBox"], 0);
    EXPECT_EQ(j["ErrorLabel"], false);
    // Every panel of the view is there, also the empty ones.
    EXPECT_TRUE(j.contains("ObjectAdrPanel43b"));
    EXPECT_TRUE(j.contains("ZoomPanel54"));
    EXPECT_TRUE(j.contains("SizeYE"));

    // The shadow grid: its group's colour table; the pages of all groups are filled.
    r = test::RunCli(dir, "details --grid shadows " + file + " 12");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto s = nlohmann::json::parse(r.out);
    EXPECT_EQ(s["PalIDPanel"], "2");
    EXPECT_EQ(s["ZoomPanel3"], "5");
    EXPECT_EQ(s["ZoomPanel21"], "2");

    // HEAD Byte1 0: an empty view, type boxes at line 0.
    r = test::RunCli(dir, "details " + file + " 14");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto e = nlohmann::json::parse(r.out);
    EXPECT_EQ(e["ObjectAdrEntryPanel3"], "");
    EXPECT_EQ(e["ObjectAdrPanel22"], "");
    EXPECT_EQ(e["InframinTypeComboBox"], 0);
    EXPECT_EQ(e["HaeuserMemo"], nlohmann::json::array());
}

TEST(DetailsCli, StopsAndErrors) {
    test::TempDir dir;
    const std::string file = test::Quoted(WriteDetailsFixture(dir));
    // A palette slot above 5: the details are printed, then the range error.
    test::CliResult r = test::RunCli(dir, "details " + file + " 13");
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("palette slot 7"));
    EXPECT_EQ(nlohmann::json::parse(r.out)["ObjectAdrEntryPanel3"], "13");

    r = test::RunCli(dir, "details " + file + " 99");
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("There is no item 99 in the anlagen grid"));
    EXPECT_EQ(r.out, "");
    // Item 14 has no shadow row.
    r = test::RunCli(dir, "details --grid shadows " + file + " 14");
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("There is no item 14 in the shadows grid"));
    r = test::RunCli(dir, "details --grid colours " + file + " 12");
    EXPECT_EQ(r.code, 2);
}

}  // namespace
}  // namespace gw
