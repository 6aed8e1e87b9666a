/*
 * Checks the exact text of the debug lists, whose columns are right-aligned to a minimum width and
 * never cut a longer value in these cases.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/BlockRefList.h"
#include "core/Errors.h"
#include "hexview/DebugLists.h"

namespace gw {
namespace {

using ::testing::ElementsAre;

TEST(DebugLists, BlockRefLinesInListOrder) {
    TBlockRefList list;
    list.Insert(5000, 581);
    list.Insert(300, 7);
    list.Insert(123456789, 1234567);
    // The lines are in ascending order, not in the order of insertion. The ID has six places after
    // two spaces, so the seven digits of 1234567 push the rest of the line one place to the right.
    EXPECT_THAT(BlockRefLines(list), ElementsAre("ID       7         300", "ID     581        5000",
                                                 "ID  1234567   123456789"));
    EXPECT_EQ(BlockRefZoomForTag(0), 0);
    EXPECT_EQ(BlockRefZoomForTag(1), 2);
    EXPECT_THROW(BlockRefZoomForTag(2), RangeError);
}

struct Effect {
    int32_t id;
    std::string graphicsName, title;
    int32_t masterId, dataOffset;
};

TEST(DebugLists, EffectListLines) {
    const std::vector<Effect> effects = {{581, "rauch", "Brauerei", 581, 1024},
                                         {1234567, std::string(52, 'n'), "T", 9, -1}};
    // The widths are 6, 50, 30, 8 and 10: "rauch" gets 45 spaces in front, while the 52 letters n
    // run over their 50.
    EXPECT_THAT(EffectListLines(effects),
                ElementsAre("ID   581" + std::string(45, ' ') + "rauch" + std::string(22, ' ') +
                                "Brauerei" + "     581" + "      1024",
                            "ID1234567" + std::string(52, 'n') + std::string(29, ' ') + "T" +
                                "       9" + "        -1"));
    const TextList bsh = {"heading", "line"};
    EXPECT_EQ(BshListLines(bsh), bsh);
}

}  // namespace
}  // namespace gw
