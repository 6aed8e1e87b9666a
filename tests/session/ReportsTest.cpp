/*
 * Compares the building report and the block list with exact texts, once from a grid filled by
 * hand and once from a container opened through the workspace. The opened case ties the two
 * together, since opening fills the same grid and list that the report functions read. The last
 * test checks only the path of the block list, without writing a file.
 */
#include <gtest/gtest.h>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Settings.h"
#include "graphics/GraphicsState.h"
#include "session/Reports.h"
#include "session/Startup.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

// An item grid of the open's shape (9 columns, title row) with the given data rows.
TStringGrid Grid(std::vector<std::vector<std::string>> rows) {
    TStringGrid g;
    // Row 0 holds the titles, so an empty list still gives a grid of one row.
    g.SetSize(9, static_cast<int>(rows.size()) + 1);
    g.Cell(0, 0) = "ID";
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            g.Cell(static_cast<int>(c), static_cast<int>(r) + 1) = rows[r][c];
    return g;
}

TEST(Reports, BuildingsFullAndShortForm) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        const char* full;
        const char* brief;
    };
    // The full form takes columns 0, 1, 2 and 4: {"5", "1", "1", "", "Haus"} becomes "5,1,1,Haus",
    // without column 3. A missing title keeps its separator, and a comma inside a title isn't
    // quoted.
    const Case cases[] = {
        {"no items", {}, "", ""},
        {"no title", {{"17", "3", "2", "", ""}}, "17,3,2,\r\n", "17 \r\n"},
        {"titles as held, in grid order",
         {{"5", "1", "1", "", "Haus"}, {"4", "0", "0", "", "Bäckerei, groß"}},
         "5,1,1,Haus\r\n4,0,0,Bäckerei, groß\r\n",
         "5 Haus\r\n4 Bäckerei, groß\r\n"},
    };
    for (const Case& c : cases) {
        const TStringGrid g = Grid(c.rows);
        EXPECT_EQ(BuildingsReportText(g, false), c.full) << c.what;
        EXPECT_EQ(BuildingsReportText(g, true), c.brief) << c.what;
    }
}

TEST(Reports, FromAnOpenedContainer) {
    test::TempDir dir;
    Workspace ws;
    test::InitTestWorkspace(ws);
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    test::ItemSpec plain;  // HEAD Byte1 4, Byte2 3; no graphics, no title
    plain.id = 17;
    plain.chunks = test::SampleChunks({2});
    b.AddItem(plain);
    ASSERT_TRUE(test::OpenContainerBytes(ws, dir / "a.dat", b.Build()));

    EXPECT_EQ(BuildingsReportText(ws.container.AnlagenGrid, false), "17,4,3,\r\n");
    EXPECT_EQ(BuildingsReportText(ws.container.AnlagenGrid, true), "17 \r\n");
    // Items without graphics leave the block list with its heading only.
    const TextList before = ws.graphics.BshList;
    // The copy taken before this call shows that building the text leaves the list itself
    // unchanged.
    EXPECT_EQ(BshListText(ws.graphics.BshList), std::string(kBshListHeader) + "\r\n");
    EXPECT_EQ(ws.graphics.BshList, before);
}

TEST(Reports, BshListGoesIntoTheConfiguredDirectory) {
    TSettingsState s;
    s.paths.bsh = "/data/listen";
    EXPECT_EQ(BshListPath(s), std::filesystem::path("/data/listen/BSH-Liste.txt"));
    // A slash at the end of the setting must not give a second one in the path.
    s.paths.bsh = "/data/listen/";
    EXPECT_EQ(BshListPath(s), std::filesystem::path("/data/listen/BSH-Liste.txt"));
}

}  // namespace
}  // namespace gw
