/*
 * Chooses a grid from the number of pictures, scales each picture to fit a square cell and pastes
 * the results into one sheet. The cell size comes from the layout, so the layout is settled before
 * scaling, and the sheet derives it again from the same count to place the cells. Separately, a
 * small state holder steps through effect frames, its interval following the track bar.
 */
#include "graphics/PreviewLayout.h"

#include <algorithm>
#include <string>

#include "core/Errors.h"

namespace gw {

TPreviewLayout PreviewLayoutFor(int n) {
    // Cell sizes by column count - 1; a single column is never used.
    static constexpr int kSizes[] = {300, 170, 110, 85, 65, 55, 32};
    // Four pictures or fewer stay at two columns with 170-pixel cells; ten give four columns and
    // kSizes[3], 85 pixels.
    int columns = 2;
    if (n > 64)
        columns = 7;
    else if (n >= 26)
        columns = 6;
    else if (n >= 17)
        columns = 5;
    else if (n >= 10)
        columns = 4;
    else if (n >= 5)
        columns = 3;
    return {columns, kSizes[columns - 1]};
}

void CheckPreviewPixels(int n, const TPreviewLayout& layout) {
    // Each preview counts as a full square cell, whatever its real shape. Widening n first keeps
    // the product out of 32-bit overflow.
    const int64_t pixels = int64_t{n} * layout.cellSize * layout.cellSize;
    if (pixels > kMaxPreviewPixels)
        throw RangeError("Range check error: " + std::to_string(n) + " previews of " +
                         std::to_string(layout.cellSize) + " x " + std::to_string(layout.cellSize) +
                         " pixels need " + std::to_string(pixels) + " pixels, more than the " +
                         std::to_string(kMaxPreviewPixels) + " the previews of one item may hold");
}

TPreviewPlace PreviewPlaceOf(const TPreviewLayout& layout, int i) {
    const int step = layout.cellSize + kPreviewGap;
    return {step * (i % layout.columns) + kPreviewLeft, step * (i / layout.columns) + kPreviewTop};
}

// The longer side becomes s and the other keeps the proportion: 64 x 32 at s = 170 gives 170 x 85.
// A very thin picture can truncate to a side of 0, which StretchImage turns into an empty image.
TPreviewSize PreviewSizeOf(int w, int h, int s) {
    if (w <= 0 || h <= 0)
        return {};
    // The share is taken as a single-precision number and truncated toward zero.
    auto share = [](int part, int whole, int size) {
        const double q = static_cast<double>(part) * size / whole;
        return static_cast<int>(static_cast<float>(q));
    };
    if (w > h)
        return {s, share(h, w, s)};
    return {share(w, h, s), s};
}

TRgbaImage StretchImage(const TRgbaImage& source, int w, int h) {
    if (source.Empty() || w <= 0 || h <= 0)
        return {};
    TRgbaImage out(w, h);
    // Nearest-neighbour sampling with the source columns worked out once for all rows. Widening 3
    // pixels to 6 reads columns 0, 0, 1, 1, 2, 2; the floor division keeps the index below
    // source.width.
    std::vector<int> srcX(static_cast<size_t>(w));
    for (int x = 0; x < w; ++x)
        srcX[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * source.width / w);
    for (int y = 0; y < h; ++y) {
        const TRgba* src =
            source.Row(static_cast<int>(static_cast<int64_t>(y) * source.height / h));
        TRgba* dst = out.Row(y);
        for (int x = 0; x < w; ++x)
            dst[x] = src[srcX[static_cast<size_t>(x)]];
    }
    return out;
}

TRgbaImage PreviewImage(const TRgbaImage& block, int s) {
    const TPreviewSize size = PreviewSizeOf(block.width, block.height, s);
    return StretchImage(block, size.width, size.height);
}

TRgbaImage AnimationFrame(const TRgbaImage& preview) {
    TRgbaImage frame = StretchImage(preview, preview.width * 2, preview.height * 2);
    // The mask leaves out the top byte, so fuchsia of any alpha becomes 0.
    for (TRgba& p : frame.pixels)
        if ((p & 0x00FFFFFFu) == (kOpaqueFuchsia & 0x00FFFFFFu))
            p = 0;
    return frame;
}

TRgbaImage PreviewSheetOf(const std::vector<TRgbaImage>& previews, TRgba background) {
    const int64_t n = static_cast<int64_t>(previews.size());
    const TPreviewLayout layout =
        PreviewLayoutFor(static_cast<int>(std::min<int64_t>(n, kPreviewCellCount + 1)));
    const int64_t step = layout.cellSize + kPreviewGap;
    // Fewer pictures than columns narrow the sheet, and an empty list still yields one background
    // cell. The last column and row carry no gap, hence the subtraction below.
    const int64_t cols = std::max<int64_t>(1, std::min<int64_t>(n, layout.columns));
    const int64_t rows = std::max<int64_t>(1, (n + layout.columns - 1) / layout.columns);
    const int64_t width = cols * step - kPreviewGap;
    const int64_t height = rows * step - kPreviewGap;
    if (width * height > kMaxSheetPixels)
        throw RangeError("Range check error: a sheet of " + std::to_string(n) + " previews (" +
                         std::to_string(width) + " x " + std::to_string(height) +
                         " pixels) is larger than " + std::to_string(kMaxSheetPixels) + " pixels");
    TRgbaImage sheet(static_cast<int>(width), static_cast<int>(height), background);
    for (int i = 0; i < static_cast<int>(n); ++i) {
        const TRgbaImage& preview = previews[static_cast<size_t>(i)];
        const TPreviewPlace place = PreviewPlaceOf(layout, i);
        // PreviewPlaceOf includes the outer margins, which the sheet does not have.
        const int left = place.left - kPreviewLeft;
        const int top = place.top - kPreviewTop;
        // A preview larger than its cell is cropped; a smaller one sits at the top left with
        // background around it.
        const int w = std::min(preview.width, layout.cellSize);
        const int h = std::min(preview.height, layout.cellSize);
        for (int y = 0; y < h; ++y)
            std::copy(preview.Row(y), preview.Row(y) + w, sheet.Row(top + y) + left);
    }
    return sheet;
}

TRgbaImage PreviewSheet(const std::vector<TRgbaImage>& blockImages, TRgba background) {
    // Capped exactly as in PreviewSheetOf, so both arrive at the same cell size.
    const int cellSize = PreviewLayoutFor(static_cast<int>(std::min<size_t>(blockImages.size(),
                                                                            kPreviewCellCount + 1)))
                             .cellSize;
    std::vector<TRgbaImage> previews;
    previews.reserve(blockImages.size());
    for (const TRgbaImage& block : blockImages)
        previews.push_back(PreviewImage(block, cellSize));
    return PreviewSheetOf(previews, background);
}

// Without effects nothing changes, not even enabled. Showing the page restarts at frame 0.
void TEffectAnimation::PageChanged(bool itemHasEffects, bool showEffectsPage) {
    if (!itemHasEffects)
        return;
    if (showEffectsPage) {
        interval = trackBarPosition;
        frameIndex = 0;
        enabled = true;
    } else {
        enabled = false;
    }
}

void TEffectAnimation::TrackBarChanged(int position) {
    trackBarPosition = std::clamp(position, kTrackMin, kTrackMax);
    interval = trackBarPosition;
}

// Returns the frame to show and advances: three blocks give 0, 1, 2, 0. With no blocks it returns
// -1 and keeps frameIndex.
int TEffectAnimation::Tick(int shownBlockCount) {
    if (shownBlockCount <= 0)
        return -1;
    // The block count may have shrunk since the last tick.
    if (frameIndex >= shownBlockCount)
        frameIndex = 0;
    const int shown = frameIndex;
    frameIndex = frameIndex + 1 >= shownBlockCount ? 0 : frameIndex + 1;
    return shown;
}

}  // namespace gw
