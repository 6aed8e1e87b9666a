/*
 * Checks the way from a TStringGrid to the screen and back: TStringGridModel offers the cells as
 * Qt model rows, and TGridView reports mouse clicks and the Return key in grid coordinates. In the
 * list form grid row 0 becomes the header, so model row r is grid row r + 1; in the sheet form
 * both numbers are the same. The model keeps its row count until Refresh() is called, so whoever
 * changes the size of the grid has to refresh the model afterwards.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "tests/gui/GuiTestSupport.h"
#include "ui/GridView.h"
#include "ui/StringGridModel.h"

namespace gw {
namespace {

// Cell takes the column first and then the row. Row 0 is written in any case, so rows must be at
// least 1. Data row r gets the ID 100 + r and the title "Haus r"; its third column stays empty.
TStringGrid MakeGrid(int rows) {
    TStringGrid g;
    g.SetSize(3, rows);
    g.Cell(0, 0) = "ID";
    g.Cell(1, 0) = "Titel";
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows, and \x9Fe would be read as one number.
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
    // Model row 0 is grid row 1, hence 101, and the last model row 4998 is grid row 4999. index
    // takes the row first, the reverse of Cell.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "101");
    EXPECT_EQ(model.data(model.index(4998, 1)).toString(), "Haus 4999");
}

TEST(StringGridModel, FollowsTheGridOnlyAfterRefreshAndNeverReadsOutside) {
    TStringGrid grid = MakeGrid(10);
    TStringGridModel model(grid);
    grid.SetRowCount(3);  // the core shrank the grid; the view still knows 9 rows
    EXPECT_EQ(model.rowCount(), 9);
    // Model row 8 stands for grid row 9, which is gone. A view can still ask for it before the
    // refresh, so the answer has to be an empty text and not a read outside the grid.
    EXPECT_EQ(model.data(model.index(8, 0)).toString(), "");
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // A changed size leads to a model reset, and the rows are counted anew: three grid rows less
    // the title row make 2.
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
    // A grid without cells has no title row to take off, so the count is 0 and not -1.
    EXPECT_EQ(emptyModel.rowCount(), 0);
    EXPECT_EQ(emptyModel.headerData(0, Qt::Horizontal).toString(), "");
}

TEST(GridView, MouseUpAndReturnReportGridCoordinates) {
    TStringGrid grid = MakeGrid(6);
    TStringGridModel model(grid);
    TGridView view("AnlagenGrid", &model);
    view.resize(400, 300);
    view.show();
    // Processing the events lets the shown view lay itself out before visualRect is asked for a
    // position. The clicks go to the viewport, since that is the widget on which a Qt item view
    // receives the mouse.
    QApplication::processEvents();
    QSignalSpy mouseUp(&view, &TGridView::MouseUp);

    const QRect cell = view.visualRect(model.index(2, 1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(mouseUp.count(), 1);
    EXPECT_EQ(mouseUp[0][0].toInt(), 1);
    EXPECT_EQ(mouseUp[0][1].toInt(), 3) << "model row 2 is grid row 3";

    // Five rows do not fill the 300 pixel high view, so a point 3 pixels above the lower edge hits
    // no cell. The signal is sent all the same, and receivers must expect row -1.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {},
                      QPoint(5, view.viewport()->height() - 3));
    ASSERT_EQ(mouseUp.count(), 2);
    EXPECT_EQ(mouseUp[1][1].toInt(), -1) << "below the last row";

    view.setCurrentIndex(model.index(4, 0));
    // Return reports the current cell just like a mouse-up: model row 4 comes out as grid row 5.
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(mouseUp.count(), 3);
    EXPECT_EQ(mouseUp[2][1].toInt(), 5);
}

// A sheet (the population-group grids): every row a cell row, the fixed part painted apart.
TEST(StringGridModel, SheetShowsEveryCellAndMarksTheFixedPart) {
    TStringGrid grid = MakeGrid(4);
    // The two extra arguments make the model a sheet with one fixed row and one fixed column. Row
    // 0 is no longer a header, so 4 grid rows give 4 model rows.
    TStringGridModel model(grid, 1, 1);
    EXPECT_EQ(model.Style(), TGridStyle::Sheet);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Titel");
    EXPECT_EQ(model.data(model.index(2, 0)).toString(), "102");
    struct FixedCase {
        int row, col;
        bool fixed;
    };
    // A cell is fixed if it lies in row 0 or in column 0: (0, 2) and (3, 0) get a background, (2,
    // 1) gets none.
    for (const FixedCase& c : {FixedCase{0, 2, true}, {3, 0, true}, {2, 1, false}, {3, 2, false}})
        EXPECT_EQ(model.data(model.index(c.row, c.col), Qt::BackgroundRole).isValid(), c.fixed)
            << c.row << "," << c.col;
    TStringGridModel list(grid);
    EXPECT_FALSE(list.data(list.index(0, 0), Qt::BackgroundRole).isValid());
}

TEST(GridView, SheetIsAsLargeAsItsCellsAndItsColumnsOnlyWiden) {
    TStringGrid grid = MakeGrid(3);
    TStringGridModel model(grid, 1, 1);
    TGridView view("ErzGrid", &model);
    EXPECT_TRUE(view.horizontalHeader()->isHidden());
    const QFontMetrics fm = view.fontMetrics();
    auto size = [&] {
        // The view is expected to measure its frame on both sides, the sum of its columns or rows,
        // and one more pixel.
        int w = 2 * view.frameWidth() + 1, h = 2 * view.frameWidth() + 1;
        for (int c = 0; c < model.columnCount(); ++c)
            w += view.columnWidth(c);
        for (int r = 0; r < model.rowCount(); ++r)
            h += view.rowHeight(r);
        return QSize(w, h);
    };
    EXPECT_EQ(view.size(), size());
    EXPECT_GT(view.columnWidth(1), fm.horizontalAdvance("Haus 2"));
    const int narrow = view.columnWidth(1);

    grid.Cell(1, 2) = std::string(40, 'W');
    model.Refresh();
    const int wide = view.columnWidth(1);
    EXPECT_GT(wide, fm.horizontalAdvance(QString(40, 'W')));
    EXPECT_GT(wide, narrow);
    EXPECT_EQ(view.size(), size());
    grid.Cell(1, 2) = "x";
    model.Refresh();
    EXPECT_EQ(view.columnWidth(1), wide) << "a column never narrows";

    // Sheet coordinates are grid coordinates; the button goes with the mouse-up.
    view.show();
    QApplication::processEvents();
    QSignalSpy mouseUp(&view, &TGridView::MouseUp);
    // CellRect takes column and row like the grid, whereas index below takes row and column.
    // index(0, 2) is therefore reported as column 2, row 0, and row 0 is a valid cell here.
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, view.CellRect(1, 2).center());
    ASSERT_EQ(mouseUp.count(), 1);
    EXPECT_EQ(mouseUp[0][0].toInt(), 1);
    EXPECT_EQ(mouseUp[0][1].toInt(), 2);
    EXPECT_EQ(mouseUp[0][2].value<Qt::MouseButton>(), Qt::RightButton);
    view.setCurrentIndex(model.index(0, 2));
    QTest::keyClick(&view, Qt::Key_Return);
    ASSERT_EQ(mouseUp.count(), 2);
    EXPECT_EQ(mouseUp[1][0].toInt(), 2);
    EXPECT_EQ(mouseUp[1][1].toInt(), 0);
}

}  // namespace
}  // namespace gw
