// The developer tests of the hex window's debug page.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "graphics/GraphicsState.h"
#include "session/DeveloperTests.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

TEST(DeveloperTests, TestRenderWritesTheNormalGroupsPicturesWithTheItemsTable) {
    test::TempDir dir;
    Workspace ws;
    test::InitTestWorkspace(ws);
    ASSERT_TRUE(test::OpenContainerBytes(ws, dir / "Anlagen.dat",
                                         test::LargeBlocksContainer(3, 6, 4).Build()));
    fs::create_directories(dir / "out");
    ws.settings.paths.gelaende[0] = (dir / "out").string();
    ws.settings.paths.DeriveGraphicsPaths();

    EXPECT_FALSE(TestRenderItem(ws, 2)) << "no such item";
    EXPECT_FALSE(ws.container.currentItem);

    ASSERT_TRUE(TestRenderItem(ws, 1));
    EXPECT_EQ(ws.graphics.palette.palIdPanel, "1");
    int pngs = 0;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        pngs += entry.path().extension() == ".png";
    EXPECT_EQ(pngs, 3);

    // A COLORS value that names no table ends the test with a message.
    ws.container.currentItem->colors.values[0] = 99;
    EXPECT_THROW(TestRenderItem(ws, 1), RangeError);
    // Without a COLORS chunk nothing happens.
    ws.container.currentItem->colors.position = 0;
    EXPECT_FALSE(SelectTestItem(ws, 1));
    EXPECT_FALSE(TestRenderItem(ws, 1));
}

}  // namespace
}  // namespace gw
