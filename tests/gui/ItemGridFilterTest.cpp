// The item grids' filter, sorting and "go to ID": the rows the view shows change, the rows the
// actions read do not.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>

#include "app/MainForm.h"
#include "core/ContainerState.h"
#include "itemview/ui/EffectsPage.h"
#include "session/Workspace.h"
#include "tests/gui/SpriteFixture.h"
#include "ui/GridView.h"

namespace gw {
namespace {

struct FilterProgram {
    test::PictureProgram run;
    TForm1& form = run.Form();
    TGridView* grid = form.AnlagenGrid;

    FilterProgram() {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    int32_t CurrentId() const {
        return run.ws.container.currentItem ? run.ws.container.currentItem->entry.id : -1;
    }
    // A real click on a row as the view shows it.
    void ClickViewRow(TGridView* view, int viewRow) const {
        const QRect cell = view->visualRect(view->model()->index(viewRow, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QString ViewId(int viewRow) const { return grid->model()->index(viewRow, 0).data().toString(); }
};

TEST(ItemGridFilter, ClicksAndKeysOnFilteredOrSortedRowsShowTheirOwnItem) {
    FilterProgram p;
    ASSERT_NE(p.grid->FilterEdit(), nullptr);
    const TStringGrid before = p.run.ws.container.AnlagenGrid;

    // Filtered: the one row left is the third item, and the grid behind keeps all rows.
    QTest::keyClicks(p.grid->FilterEdit(), QString::number(test::kPlainItem));
    ASSERT_EQ(p.grid->model()->rowCount(), 1);
    p.ClickViewRow(p.grid, 0);
    EXPECT_EQ(p.CurrentId(), test::kPlainItem);
    EXPECT_EQ(p.run.ws.container.AnlagenGrid.RowCount(), before.RowCount());
    EXPECT_EQ(p.run.ws.container.itemList.size(), 3u);

    // Sorted by ID downwards: the view's last row is the first item, and the keyboard walks up
    // the IDs from there.
    p.grid->FilterEdit()->clear();
    p.grid->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    ASSERT_EQ(p.ViewId(0), QString::number(test::kPlainItem));
    p.ClickViewRow(p.grid, 2);
    EXPECT_EQ(p.CurrentId(), test::kHouseItem);
    QTest::keyClick(p.grid, Qt::Key_Up);
    EXPECT_EQ(p.CurrentId(), test::kEveningItem);
    EXPECT_EQ(p.grid->GridRowOf(p.grid->currentIndex()), 2);
    QTest::keyClick(p.grid, Qt::Key_Up);
    EXPECT_EQ(p.CurrentId(), test::kPlainItem);
    // Return acts on the row under the highlight, not on the grid row of the view row's number.
    p.run.ws.container.currentItem = nullptr;
    QTest::keyClick(p.grid, Qt::Key_Return);
    EXPECT_EQ(p.CurrentId(), test::kPlainItem);

    // The effects grid's selection highlights the same item in the sorted item grid.
    p.run.ClickRow(6, 1);
    EXPECT_EQ(p.CurrentId(), test::kHouseItem);
    EXPECT_EQ(p.grid->GridRowOf(p.grid->currentIndex()), 1);
    EXPECT_EQ(p.ViewId(p.grid->currentIndex().row()), QString::number(test::kHouseItem));
    EXPECT_TRUE(p.run.boxes.messages.empty());
}

TEST(ItemGridFilter, TypingAFilterKeepsTheShownItem) {
    FilterProgram p;
    p.ClickViewRow(p.grid, 0);
    ASSERT_EQ(p.CurrentId(), test::kHouseItem);
    // The filter hides the current row; no other item is shown for it.
    QTest::keyClicks(p.grid->FilterEdit(), QString::number(test::kEveningItem));
    EXPECT_EQ(p.grid->model()->rowCount(), 1);
    EXPECT_EQ(p.CurrentId(), test::kHouseItem);
    // An effects-grid selection of an item that the filter hides leaves the item grid alone.
    p.run.ClickRow(6, 1);
    EXPECT_EQ(p.CurrentId(), test::kHouseItem);
    EXPECT_EQ(p.grid->model()->rowCount(), 1);
    EXPECT_TRUE(p.run.boxes.messages.empty());
}

TEST(ItemGridFilter, GoToIdSelectsAndShowsTheItem) {
    FilterProgram p;
    QTest::keyClicks(p.grid->FilterEdit(), QString::number(test::kHouseItem));
    // A hidden ID clears the filter, then selects and shows its row.
    EXPECT_TRUE(p.grid->GoToId(QString::number(test::kEveningItem)));
    EXPECT_EQ(p.grid->FilterEdit()->text(), "");
    EXPECT_EQ(p.CurrentId(), test::kEveningItem);
    EXPECT_EQ(p.grid->GridRowOf(p.grid->currentIndex()), 2);
    // The current row again: shown again, as a click does.
    p.run.ws.container.currentItem = nullptr;
    EXPECT_TRUE(p.grid->GoToId(QString::number(test::kEveningItem)));
    EXPECT_EQ(p.CurrentId(), test::kEveningItem);
    EXPECT_FALSE(p.grid->GoToId("999"));
    EXPECT_EQ(p.CurrentId(), test::kEveningItem);

    // Ctrl+G asks for the ID.
    test::DialogAnswer<QInputDialog> answer([](QInputDialog& d) {
        d.setTextValue(QString::number(test::kPlainItem));
        d.accept();
    });
    p.grid->setFocus();
    QTest::keyClick(p.grid, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(p.CurrentId(), test::kPlainItem);
    EXPECT_TRUE(p.run.boxes.messages.empty());
}

TEST(ItemGridFilter, ShadowAndEffectsGridsFilterToo) {
    FilterProgram p;
    TGridView* effects = p.form.EffectsSheet->EffectsGrid;
    ASSERT_NE(effects->FilterEdit(), nullptr);
    EXPECT_TRUE(effects->FilterEdit()->isVisibleTo(p.form.EffectsSheet));
    QTest::keyClicks(effects->FilterEdit(), "flAMme");  // the effects title, any case
    EXPECT_EQ(effects->model()->rowCount(), 1);
    QTest::keyClicks(effects->FilterEdit(), "x");
    EXPECT_EQ(effects->model()->rowCount(), 0);
}

}  // namespace
}  // namespace gw
