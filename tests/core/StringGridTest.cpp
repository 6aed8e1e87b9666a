// The grids keep their cells row after row in one block; resizing must keep every cell that
// stays at its column and row, small grids and grids of many thousand rows alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/StringGrid.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

std::string Text(int col, int row) {
    // Longer than a short string's room, so a cell that is copied or lost shows.
    return "cell " + std::to_string(col) + "/" + std::to_string(row) + " of the grid";
}

void Fill(TStringGrid& g) {
    for (int r = 0; r < g.RowCount(); ++r)
        for (int c = 0; c < g.ColCount(); ++c)
            g.Cell(c, r) = Text(c, r);
}

// Every cell inside the kept corner holds its text, every other cell is empty.
void ExpectKept(const TStringGrid& g, int keptCols, int keptRows) {
    for (int r = 0; r < g.RowCount() && g.ColCount() > 0; ++r) {
        const auto row = g.Row(r);
        ASSERT_EQ(row.size(), static_cast<size_t>(g.ColCount()));
        for (int c = 0; c < g.ColCount(); ++c) {
            const std::string want = c < keptCols && r < keptRows ? Text(c, r) : "";
            ASSERT_EQ(g.Cell(c, r), want) << "column " << c << ", row " << r;
            ASSERT_EQ(&row[static_cast<size_t>(c)], &g.Cell(c, r));
        }
    }
}

TEST(StringGrid, ResizingKeepsTheCellsThatStay) {
    // 9 columns of 20 000 rows lie on huge pages, 3 by 5 on the heap.
    for (const int rows : {5, 20000}) {
        SCOPED_TRACE(rows);
        struct Step {
            int cols, rows;
        };
        const Step steps[] = {{9, rows}, {9, rows * 2},  {9, rows / 2}, {9, rows},
                              {4, rows}, {12, rows + 3}, {0, rows},     {3, 2}};
        TStringGrid g;
        g.SetSize(9, rows);
        Fill(g);
        int keptCols = 9, keptRows = rows;
        for (const Step& s : steps) {
            SCOPED_TRACE(testing::Message() << s.cols << " x " << s.rows);
            g.SetSize(s.cols, s.rows);
            keptCols = std::min(keptCols, s.cols);
            keptRows = std::min(keptRows, s.rows);
            EXPECT_EQ(g.ColCount(), s.cols);
            EXPECT_EQ(g.RowCount(), s.rows);
            ExpectKept(g, keptCols, keptRows);
        }
    }
}

TEST(StringGrid, CellsOutsideTheGridAreRefused) {
    TStringGrid g;
    g.SetSize(3, 2);
    EXPECT_THROW(g.Cell(3, 0), RangeError);
    EXPECT_THROW(g.Cell(0, 2), RangeError);
    EXPECT_THROW(g.Cell(-1, 0), RangeError);
    EXPECT_THROW(g.Row(2), RangeError);
    EXPECT_THROW(g.SetSize(-1, 2), RangeError);
    g.SetSize(0, 2);
    EXPECT_THROW(g.Row(0), RangeError);
}

}  // namespace
}  // namespace gw
