#include <gtest/gtest.h>

#include "core/Errors.h"
#include "graphics/MaskPictures.h"

namespace gw {
namespace {

constexpr TRgba kBg = Rgba(240, 240, 240);
constexpr TRgba kRed = kMaskSetColour;
constexpr TRgba kGreen = kMaskClearColour;
constexpr TRgba kK = kOpaqueBlack;

TMaskChunk Mask(int columns, int rows, std::initializer_list<std::pair<int, int>> set) {
    TMaskChunk m;
    m.position = 100;
    m.columns = columns;
    m.rows = rows;
    for (auto [r, c] : set)
        m.rowBits[static_cast<size_t>(r)] |= 1u << c;
    return m;
}

TEST(MaskPictures, CellHasATwoPixelFrameAndLeavesItsLastLine) {
    TRgbaImage box(30, 30, kBg);
    DrawCell(box, 0, 0, 25, kRed);
    for (int i = 0; i < 26; ++i) {
        const TRgba expected = i <= 1 || i == 22 || i == 23 ? kK : i <= 21 ? kRed : kBg;
        EXPECT_EQ(box.Pixel(i, 12), expected) << "column " << i;
        EXPECT_EQ(box.Pixel(12, i), expected) << "row " << i;
    }
    EXPECT_EQ(box.Pixel(24, 24), kBg);
    // A marker has only the inner frame line.
    TRgbaImage m(30, 30, kBg);
    DrawMarker(m, 0, 0, 25, kRed);
    for (int i = 0; i < 26; ++i) {
        const TRgba expected = i == 1 || i == 22 ? kK : i >= 2 && i <= 21 ? kRed : kBg;
        EXPECT_EQ(m.Pixel(i, 12), expected) << "column " << i;
    }
}

TEST(MaskPictures, MaskColumnsRunFromTheRight) {
    TMaskBoxes boxes(kBg);
    TItemRecord item;
    item.walkMask = Mask(6, 8, {{0, 5}, {7, 0}});
    PaintMaskBox(boxes, item, 0, {});
    const TRgbaImage& b = boxes.paintBox[0];
    // s = min(200 div 8, 200 div 6) = 25: column 5 of row 0 at (0, 0), column 0 at (125, 0).
    EXPECT_EQ(b.Pixel(0, 0), kK);
    EXPECT_EQ(b.Pixel(2, 2), kRed);
    EXPECT_EQ(b.Pixel(127, 2), kGreen);
    EXPECT_EQ(b.Pixel(125 + 2, 7 * 25 + 2), kRed);  // row 7, column 0
    EXPECT_EQ(b.Pixel(149, 2), kBg);                // right of the last square
    EXPECT_EQ(b.Pixel(2, 199), kBg);                // below the last row
    // The own mask uses its own size: 3 columns, 2 rows give s = 66.
    item.ownMask = Mask(3, 2, {{1, 2}});
    PaintMaskBox(boxes, item, 2, {});
    EXPECT_EQ(boxes.paintBox[2].Pixel(2, 66 + 2), kRed);
    EXPECT_EQ(boxes.paintBox[2].Pixel(132 + 2, 2), kGreen);
    EXPECT_EQ(boxes.paintBox[2].Pixel(198, 2), kBg);
}

TEST(MaskPictures, EmptyOrOversizedMask) {
    TMaskBoxes boxes(kBg);
    boxes.paintBox[1].Fill(kRed);  // an earlier item's picture
    TItemRecord item;
    PaintMaskBox(boxes, item, 1, {});  // no SHOTMASK: rows and columns 0
    EXPECT_TRUE(std::all_of(boxes.paintBox[1].pixels.begin(), boxes.paintBox[1].pixels.end(),
                            [](TRgba p) { return p == kBg; }));
    item.shotMask = Mask(33, 2, {});
    EXPECT_THROW(PaintMaskBox(boxes, item, 1, {}), RangeError);
    // Without a walk mask the combined picture is only the background, points or not.
    item.conpo2.size = 3;
    boxes.paintBox[4].Fill(kRed);
    PaintMaskBox(boxes, item, 3, {});
    EXPECT_TRUE(std::all_of(boxes.paintBox[4].pixels.begin(), boxes.paintBox[4].pixels.end(),
                            [](TRgba p) { return p == kBg; }));
}

TEST(MaskPictures, HeightMapGreysAndTheUnshownHeights) {
    TMaskBoxes boxes(kBg);
    TItemRecord item;
    item.highMap.width = 12;
    item.highMap.rows = 10;
    item.highMap.cells[0][0] = 255;
    item.highMap.cells[0][1] = 0;
    item.highMap.cells[0][2] = 63;
    item.highMap.cells[9][11] = 1;
    PaintHeightMapBox(boxes, item, {});
    const TRgbaImage& b = boxes.paintBox[3];
    // s = min(200 div 12, 200 div 10) = 16; column c at (11 - c) * 16.
    EXPECT_EQ(b.Pixel(11 * 16 + 2, 2), kRed);
    EXPECT_EQ(b.Pixel(10 * 16 + 2, 2), Rgba(0, 0, 0));
    EXPECT_EQ(b.Pixel(9 * 16 + 2, 2), Rgba(252, 252, 252));
    EXPECT_EQ(b.Pixel(2, 9 * 16 + 2), Rgba(4, 4, 4));
    EXPECT_EQ(b.Pixel(12 * 16 + 2, 2), kBg);

    // A height of 64 stops the drawing at its cell; rows below it (drawn first) stay.
    item.highMap.cells[0][5] = 64;
    boxes.paintBox[3].Fill(kBg);
    EXPECT_THROW(PaintHeightMapBox(boxes, item, {}), RangeError);
    EXPECT_EQ(b.Pixel(2, 16 + 2), Rgba(0, 0, 0));  // row 1 drawn
    EXPECT_EQ(b.Pixel(11 * 16 + 2, 2), kRed);      // row 0, column 0 drawn
    EXPECT_EQ(b.Pixel(6 * 16 + 2, 2), kBg);        // row 0, column 5 not
    EXPECT_EQ(b.Pixel(2, 2), kBg);                 // nor anything after it

    // No width: nothing is drawn, the box keeps its picture.
    item.highMap.width = 0;
    boxes.paintBox[3].Fill(kRed);
    PaintHeightMapBox(boxes, item, {});
    EXPECT_EQ(b.Pixel(100, 100), kRed);
}

TEST(MaskPictures, ConnectionPointsByOrientation) {
    TMaskColours colours;
    colours.background = kBg;
    TItemRecord item;
    item.walkMask = Mask(6, 8, {{0, 0}});
    // s = min(240 div 10, 240 div 8) = 24.
    struct Case {
        uint8_t x, y, o;
        int gx, gy;
    };
    const Case cases[] = {
        {2, 3, 1, 4, 9},  // bottom: column C - x, row R + 1
        {2, 3, 0, 7, 4},  // right: column C + 1, row y + 1
        {2, 3, 2, 0, 4},  // left
        {2, 3, 3, 4, 0},  // top
        {1, 5, 9, 5, 0},  // above 3: as 3
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << int{c.o});
        item.conpo2.size = 3;
        item.conpo2.x[0] = c.x;
        item.conpo2.y[0] = c.y;
        item.conpo2.orientation[0] = c.o;
        TMaskBoxes boxes(kBg);
        PaintMaskBox(boxes, item, 3, colours);
        const TRgbaImage& b = boxes.paintBox[4];
        const int X = c.gx * 24, Y = c.gy * 24;
        EXPECT_EQ(b.Pixel(X, Y), kBg);
        EXPECT_EQ(b.Pixel(X + 1, Y + 1), kK);
        EXPECT_EQ(b.Pixel(X + 2, Y + 2), colours.conpo);
        EXPECT_EQ(b.Pixel(X + 20, Y + 20), colours.conpo);
        EXPECT_EQ(b.Pixel(X + 21, Y + 21), kK);
        EXPECT_EQ(b.Pixel(X + 22, Y + 22), kBg);
    }
    // The walk mask moves one cell in: column 0 of row 0 at (6 * 24, 24), yellow when set.
    TMaskBoxes boxes(kBg);
    PaintMaskBox(boxes, item, 3, colours);
    EXPECT_EQ(boxes.paintBox[4].Pixel(6 * 24 + 2, 24 + 2), kWalkSetColour);
    EXPECT_EQ(boxes.paintBox[4].Pixel(1 * 24 + 2, 24 + 2), kWalkClearColour);
}

TEST(MaskPictures, EntrancePointsRoundHalfToEven) {
    TMaskColours colours;
    colours.background = kBg;
    struct Case {
        int columns, rows;
        uint8_t gx, gy;
        int x, y;
    };
    const Case cases[] = {
        {6, 8, 4, 6, 120, 96},      // s 24: 24 + 24 * 4, 24 + 24 * 3
        {14, 14, 1, 3, 217, 37},    // s 15: 202.5 rounds to 202, 22.5 to 22
        {14, 14, 3, 1, 203, 23},    // 187.5 rounds to 188, 7.5 to 8
        {14, 14, 40, 0, -120, 15},  // left of the box: clipped away
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.gx} << "," << int{c.gy});
        TItemRecord item;
        item.walkMask = Mask(c.columns, c.rows, {});
        item.entrance.size = 8;
        item.entrance.gridX[0] = c.gx;
        item.entrance.gridY[0] = c.gy;
        TMaskBoxes boxes(kBg);
        PaintMaskBox(boxes, item, 3, colours);
        const TRgbaImage& b = boxes.paintBox[4];
        if (c.x < 0) {
            EXPECT_EQ(std::count(b.pixels.begin(), b.pixels.end(), colours.entrance), 0);
            continue;
        }
        // The marker's frame starts one pixel in; the pixels before it are not its own.
        EXPECT_EQ(b.Pixel(c.x + 1, c.y + 1), kK);
        EXPECT_EQ(b.Pixel(c.x + 2, c.y + 2), colours.entrance);
        EXPECT_NE(b.Pixel(c.x + 1, c.y + 2), colours.entrance);
        EXPECT_NE(b.Pixel(c.x + 2, c.y + 1), colours.entrance);
    }
}

}  // namespace
}  // namespace gw
