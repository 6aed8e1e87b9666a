/*
 * Checks the arithmetic that turns a number of pictures into columns and cell size, the scaling of
 * one picture into its cell, and the composing of a whole sheet. The layout chosen from the count
 * feeds everything after it: places, preview sizes and sheet dimensions are derived from its
 * columns and cell size, with 4 pixels between cells. Expected values are written out as numbers,
 * so a changed cell size or gap shows up in several tests at once. The last test drives the
 * animation timer's state, which carries over from call to call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "graphics/PreviewLayout.h"

namespace gw {
namespace {

TEST(PreviewLayout, ColumnsAndCellSizes) {
    // Rows pair the lowest and highest count tested for one column number. Up to five columns the
    // upper end is the square of the columns (5 x 5 = 25), but six columns run on to 64.
    const std::tuple<int, int, int> cases[] = {
        {0, 2, 170}, {4, 2, 170}, {5, 3, 110}, {9, 3, 110}, {10, 4, 85}, {16, 4, 85},
        {17, 5, 65}, {25, 5, 65}, {26, 6, 55}, {64, 6, 55}, {65, 7, 32}, {256, 7, 32},
    };
    for (const auto& [n, columns, size] : cases) {
        const TPreviewLayout l = PreviewLayoutFor(n);
        EXPECT_EQ(l.columns, columns) << n;
        EXPECT_EQ(l.cellSize, size) << n;
    }
}

TEST(PreviewLayout, Places) {
    const TPreviewLayout four = PreviewLayoutFor(4);
    EXPECT_EQ(PreviewPlaceOf(four, 1).left, 704);
    EXPECT_EQ(PreviewPlaceOf(four, 1).top, 40);
    EXPECT_EQ(PreviewPlaceOf(four, 2).left, 530);
    EXPECT_EQ(PreviewPlaceOf(four, 2).top, 214);
    // Index 64 in 7 columns is row 9, column 1. The pitch is 32 + 4 = 36, so left is 530 + 36 =
    // 566 and top is 40 + 9 * 36 = 364.
    const TPreviewPlace p = PreviewPlaceOf(PreviewLayoutFor(65), 64);
    EXPECT_EQ(p.left, 566);
    EXPECT_EQ(p.top, 364);
}

TEST(PreviewLayout, PictureSizes) {
    // Source width and height, cell size, then the expected width and height. The longer side
    // takes the cell size and the other follows in proportion, so a very thin picture can lose a
    // side entirely.
    const std::tuple<int, int, int, int, int> cases[] = {
        {200, 100, 110, 110, 55},                      // wide: width s
        {33, 100, 110, 36, 110},                       // 36.3 truncated
        {100, 100, 85, 85, 85},                        // square fills the cell
        {3, 1000, 32, 0, 32},                          // 0.096 truncated to 0
        {65535, 1, 170, 170, 0},  {0, 40, 170, 0, 0},  // no pixels, no picture
    };
    for (const auto& [w, h, s, pw, ph] : cases) {
        const TPreviewSize size = PreviewSizeOf(w, h, s);
        EXPECT_EQ(size.width, pw) << w << "x" << h;
        EXPECT_EQ(size.height, ph) << w << "x" << h;
    }
}

TEST(PreviewLayout, PreviewAndAnimationPictures) {
    TRgbaImage block(4, 2, kOpaqueFuchsia);
    block.SetPixel(0, 0, Rgba(1, 2, 3));
    block.SetPixel(3, 1, Rgba(9, 9, 9, 64));
    const TRgbaImage preview = PreviewImage(block, 8);  // 8 x 4
    ASSERT_EQ(preview.width, 8);
    ASSERT_EQ(preview.height, 4);
    // Each block pixel covers 2 x 2 here, so (1, 1) is the far corner of block pixel (0, 0).
    EXPECT_EQ(preview.Pixel(1, 1), Rgba(1, 2, 3));
    EXPECT_EQ(preview.Pixel(7, 3), Rgba(9, 9, 9, 64));
    EXPECT_EQ(preview.Pixel(4, 0), kOpaqueFuchsia);
    const TRgbaImage frame = AnimationFrame(preview);  // doubled, fuchsia see-through
    ASSERT_EQ(frame.width, 16);
    ASSERT_EQ(frame.height, 8);
    EXPECT_EQ(frame.Pixel(3, 3), Rgba(1, 2, 3));
    // Frame pixel (8, 0) comes from preview (4, 0), which is fuchsia; the alpha of 64 checked next
    // must survive the doubling.
    EXPECT_EQ(AlphaOf(frame.Pixel(8, 0)), 0);
    EXPECT_EQ(frame.Pixel(15, 7), Rgba(9, 9, 9, 64));
}

TEST(PreviewLayout, SheetPlacesPreviewsLikeThePage) {
    std::vector<TRgbaImage> blocks(5, TRgbaImage(10, 10, Rgba(7, 7, 7)));
    blocks[4] = TRgbaImage(20, 10, Rgba(8, 8, 8));
    const TRgbaImage sheet = PreviewSheet(blocks, Rgba(0, 0, 0, 0));
    // 3 columns of 110: 3 * 114 - 4 wide, 2 rows.
    EXPECT_EQ(sheet.width, 338);
    EXPECT_EQ(sheet.height, 224);
    EXPECT_EQ(sheet.Pixel(114 + 109, 109), Rgba(7, 7, 7));       // preview 1 fills its cell
    EXPECT_EQ(sheet.Pixel(114 + 110, 0), Rgba(0, 0, 0, 0));      // the gap
    EXPECT_EQ(sheet.Pixel(114 + 109, 114 + 54), Rgba(8, 8, 8));  // preview 4: 110 x 55
    EXPECT_EQ(sheet.Pixel(114, 114 + 55), Rgba(0, 0, 0, 0));
}

TEST(PreviewLayout, SheetOfPreviewsIsTheSheetOfTheirBlocks) {
    std::vector<TRgbaImage> blocks;
    for (int i = 0; i < 30; ++i) {
        // Shapes run from 7 x 300 to 384 x 39, so both the height and the width get to be the
        // limiting side; (i, i) stays inside each block.
        TRgbaImage b(7 + 13 * i, 300 - 9 * i, Rgba(static_cast<uint8_t>(i), 1, 2));
        b.SetPixel(i, i, Rgba(9, 9, 9, 64));
        blocks.push_back(b);
    }
    std::vector<TRgbaImage> previews;
    for (const TRgbaImage& b : blocks)
        previews.push_back(PreviewImage(b, PreviewLayoutFor(30).cellSize));
    const TRgbaImage fromBlocks = PreviewSheet(blocks, Rgba(240, 240, 240));
    const TRgbaImage fromPreviews = PreviewSheetOf(previews, Rgba(240, 240, 240));
    EXPECT_EQ(fromPreviews.width, fromBlocks.width);
    EXPECT_EQ(fromPreviews.height, fromBlocks.height);
    EXPECT_TRUE(fromPreviews.pixels == fromBlocks.pixels);
    // A picture larger than its cell is cut at the cell's edge.
    const TRgbaImage cut =
        PreviewSheetOf({TRgbaImage(400, 400, Rgba(5, 5, 5)), TRgbaImage()}, Rgba(0, 0, 0));
    // Two columns give 2 * 174 - 4 = 344. Uncut, the 400-pixel picture would cover x = 171, which
    // lies in the gap from 170 to 173.
    ASSERT_EQ(cut.width, 344);
    EXPECT_EQ(cut.Pixel(169, 169), Rgba(5, 5, 5));
    EXPECT_EQ(cut.Pixel(171, 0), Rgba(0, 0, 0));
}

// What the previews of one item and one sheet may hold: every layout of up to 256 previews
// fits; more than the caps is refused with a message before anything is made.
TEST(PreviewLayout, PixelCaps) {
    for (const int n : {1, 4, 9, 16, 25, 64, 65, 256})
        EXPECT_NO_THROW(CheckPreviewPixels(n, PreviewLayoutFor(n))) << n;
    // Layouts are set by hand because PreviewLayoutFor(37) would pick 55-pixel cells. As full
    // cells these are 37 * 170 * 170 = 1069300 and 1025 * 32 * 32 = 1049600 pixels.
    const std::pair<int, TPreviewLayout> refused[] = {{37, {2, 170}}, {1025, {7, 32}}};
    for (const auto& [n, layout] : refused) {
        try {
            CheckPreviewPixels(n, layout);
            ADD_FAILURE() << n << " previews accepted";
        } catch (const RangeError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("the previews of one item may hold"));
        }
    }
    EXPECT_NO_THROW(PreviewSheetOf(std::vector<TRgbaImage>(256), 0));
    try {
        // Empty pictures suffice, as the count alone sets the sheet size: 14286 rows of 7, and
        // 14286 * 36 - 4 = 514292.
        PreviewSheetOf(std::vector<TRgbaImage>(100000), 0);
        ADD_FAILURE() << "a sheet of 100000 previews was made";
    } catch (const RangeError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("a sheet of 100000 previews (248 x 514292 "
                                                   "pixels) is larger than 4194304 pixels"));
    }
}

TEST(EffectAnimation, TimerFollowsPageAndSlider) {
    TEffectAnimation a;
    a.PageChanged(false, true);  // no effects group: nothing happens
    EXPECT_FALSE(a.enabled);
    a.PageChanged(true, true);
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.interval, 50);
    a.TrackBarChanged(10);
    EXPECT_EQ(a.interval, 10);
    EXPECT_EQ(a.Tick(3), 0);
    EXPECT_EQ(a.Tick(3), 1);
    EXPECT_EQ(a.Tick(3), 2);
    EXPECT_EQ(a.Tick(3), 0);
    a.frameIndex = 8;  // previews redrawn for 5 blocks
    // An index beyond the new count restarts at 0 instead of being reduced modulo 5; with no
    // frames Tick gives -1.
    EXPECT_EQ(a.Tick(5), 0);
    EXPECT_EQ(a.Tick(0), -1);
    a.PageChanged(true, false);
    EXPECT_FALSE(a.enabled);
}

}  // namespace
}  // namespace gw
