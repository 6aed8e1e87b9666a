// "Vergleichen mit …": the open container against a second file, listed as the CLI's diff.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <QTreeWidget>

#include "app/CompareForm.h"
#include "app/GuiHost.h"
#include "app/MainForm.h"
#include "app/Windows.h"
#include "core/ContainerState.h"
#include "core/Text.h"
#include "session/Workspace.h"
#include "tests/gui/GuiTestSupport.h"
#include "tests/support/ContainerBuilder.h"
#include "ui/Controls.h"

namespace gw {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Both containers get the same RampTable(5), so a difference found between them comes from the
// items. Ids and chunks are taken over in the order listed.
std::string Container(std::initializer_list<std::pair<int32_t, std::vector<std::string>>> items) {
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(5));
    for (const auto& [id, chunks] : items) {
        test::ItemSpec item;
        item.id = id;
        item.chunks = chunks;
        b.AddItem(item);
    }
    return b.Build();
}

// The lines of the list, depth-first, indented by two spaces per level.
std::vector<std::string> Lines(const QTreeWidget& tree) {
    std::vector<std::string> out;
    // The lambda calls itself, so it needs a named std::function captured by reference. An item is
    // pushed before its children, which puts each group heading directly above its entries.
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item,
                                                                int depth) {
        out.push_back(std::string(2 * depth, ' ') + ToUtf8(item->text(0)));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i), 0);
    return out;
}

TEST(CompareForm, ListsWhatDiffersAndLeavesTheOpenContainerAlone) {
    test::ProgramFolder folder;
    test::TempDir data;
    test::MessageBoxCatcher boxes;
    GuiHost host;
    Workspace ws{&host};
    TWindows w = CreateWindows(ws, host, folder.Dir());
    TForm1& form = *w.form1;
    // Item 1 is in A alone, item 3 in B alone, and item 2 is in both but has lost chunk 22 in B.
    // That yields one entry for each of the three groups checked below.
    test::WriteFile(data / "a.dat", Container({{1, test::SampleChunks({2, 22})},
                                               {2, test::SampleChunks({2, 22})}}));
    test::WriteFile(data / "b.dat",
                    Container({{2, test::SampleChunks({2})}, {3, test::SampleChunks({2})}}));
    ASSERT_TRUE(form.OpenContainerFile(ToQ(PathToUtf8(data / "a.dat"))));

    // The menu entry opens the window.
    QAction* action = form.findChild<QAction*>("CompareAction");
    ASSERT_NE(action, nullptr);
    action->trigger();
    auto* compare = dynamic_cast<TCompareForm*>(form.findChild<QDialog*>("CompareForm"));
    ASSERT_NE(compare, nullptr);
    EXPECT_TRUE(compare->isVisible());

    ASSERT_TRUE(compare->CompareWith(ToQ(PathToUtf8(data / "b.dat"))));
    ASSERT_TRUE(boxes.messages.empty()) << boxes.messages.front();
    const std::vector<std::string> lines = Lines(*compare->CompareTree);
    // Six lines are fixed: three headings, the ids 1 and 3, and "Objekt 2". The seventh is the
    // least one field line for item 2, and the bound also keeps begin() + 6 inside the vector.
    ASSERT_GE(lines.size(), 7u);
    EXPECT_THAT(
        std::vector(lines.begin(), lines.begin() + 6),
        ElementsAre("Nur in A (1)", "  1", "Nur in B (1)", "  3", "Verschieden (1)", "  Objekt 2"));
    // The fields that differ, each by chunk and field name with both values: B's item 2 lacks
    // the COLORS chunk.
    for (size_t i = 6; i < lines.size(); ++i)
        EXPECT_THAT(lines[i], MatchesRegex("    [A-Z0-9]+ [^:]+: .* -> .*")) << lines[i];
    // The value of A stands left of the arrow and that of B right, so the missing chunk reads as
    // size 0.
    EXPECT_THAT(lines, Contains("    COLORS size: 8 -> 0"));
    // The workspace must still hold A: two items, and a grid with one row more than there are
    // items. Had B been loaded into it, the counts would be the same, as B has two items as well,
    // so these lines guard against merging or clearing.
    EXPECT_EQ(ws.container.itemList.size(), 2u);
    EXPECT_EQ(ws.container.AnlagenGrid.RowCount(), 3);

    // Against itself: no differences. A file that is missing: a message, an empty list.
    ASSERT_TRUE(compare->CompareWith(ToQ(PathToUtf8(data / "a.dat"))));
    EXPECT_THAT(Lines(*compare->CompareTree), ElementsAre("Keine Unterschiede"));
    EXPECT_FALSE(compare->CompareWith(ToQ(PathToUtf8(data / "fehlt.dat"))));
    // The count covers the whole test, so the comparison of A with itself added no message and the
    // missing file added exactly one.
    EXPECT_EQ(boxes.messages.size(), 1u);
    // The "Keine Unterschiede" line of the previous run has to go, or it would read as the result
    // of the failed comparison.
    EXPECT_EQ(compare->CompareTree->topLevelItemCount(), 0);
    EXPECT_TRUE(compare->CompareButton->isEnabled());
}

}  // namespace
}  // namespace gw
