#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "tests/gui/GuiTestSupport.h"
#include "ui/GridView.h"
#include "ui/StringGridModel.h"

namespace gw {
namespace {

TStringGrid MakeGrid(int rows) {
    TStringGrid g;
    g.SetSize(3, rows);
    g.Cell(0, 0) = "ID";
    g.Cell(1, 0) = "Titel";
    g.Cell(2, 0) =
        "Gr\xC3\xB6\xC3\x9F"
        "e";
    for (int r = 1; r < rows; ++r) {
        g.Cell(0, r) = std::to_string(100 + r);
        g.Cell(1, r) = "Haus " + std::to_string(r);
    }
    return g;
}

TEST(StringGridModel, TitleRowIsTheHeaderAndDataRowsFollow) {
    TStringGrid grid = MakeGrid(5000);
    TStringGridModel model(grid);
    EXPECT_EQ(model.rowCount(), 4999);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QString::fromUtf8("Größe"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "101");
    EXPECT_EQ(model.data(model.index(4998, 1)).toString(), "Haus 4999");
}

TEST(StringGridModel, FollowsTheGridOnlyAfterRefreshAndNeverReadsOutside) {
    TStringGrid grid = MakeGrid(10);
    TStringGridModel model(grid);
    grid.SetRowCount(3);  // the core shrank the grid; the view still knows 9 rows
    EXPECT_EQ(model.rowCount(), 9);
    EXPECT_EQ(model.data(model.index(8, 0)).toString(), "");
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.Refresh();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);

    grid.Cell(1, 2) = "neu";  // same size: cells repaint without a reset
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.Refresh();
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "neu");

    TStringGrid empty;
    TStringGridModel emptyModel(empty);
    EXPECT_EQ(emptyModel.rowCount(), 0);
    EXPECT_EQ(emptyModel.headerData(0, Qt::Horizontal).toString(), "");
}

TEST(GridView, MouseUpAndReturnReportGridCoordinates) {
    TStringGrid grid = MakeGrid(6);
    TStringGridModel model(grid);
    TGridView view("AnlagenGrid", &model);
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    QSignalSpy mouseUp(&view, &TGridView::MouseUp);

    const QRect cell = view.visualRect(model.index(2, 1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(mouseUp.count(), 1);
    EXPECT_EQ(mouseUp[0][0].toInt(), 1);
    EXPECT_EQ(mouseUp[0][1].toInt(), 3) << "model row 2 is grid row 3";

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(5, view.viewport()->height() - 3));
    ASSERT_EQ(mouseUp.count(), 2);
    EXPECT_EQ(mouseUp[1][1].toInt(), -1) << "below the last row";

    view.setCurrentIndex(model.index(4, 0));
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(mouseUp.count(), 3);
    EXPECT_EQ(mouseUp[2][1].toInt(), 5);
}

}  // namespace
}  // namespace gw
