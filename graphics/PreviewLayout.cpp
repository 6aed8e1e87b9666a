#include "graphics/PreviewLayout.h"

#include <algorithm>

namespace gw {

TPreviewLayout PreviewLayoutFor(int n) {
    // Cell sizes by column count - 1; a single column is never used.
    static constexpr int kSizes[] = {300, 170, 110, 85, 65, 55, 32};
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

TPreviewPlace PreviewPlaceOf(const TPreviewLayout& layout, int i) {
    const int step = layout.cellSize + kPreviewGap;
    return {step * (i % layout.columns) + kPreviewLeft, step * (i / layout.columns) + kPreviewTop};
}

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
    for (TRgba& p : frame.pixels)
        if ((p & 0x00FFFFFFu) == (kOpaqueFuchsia & 0x00FFFFFFu))
            p = 0;
    return frame;
}

TRgbaImage PreviewSheet(const std::vector<TRgbaImage>& blockImages, TRgba background) {
    const int n = static_cast<int>(blockImages.size());
    const TPreviewLayout layout = PreviewLayoutFor(n);
    const int step = layout.cellSize + kPreviewGap;
    const int cols = std::max(1, std::min(n, layout.columns));
    const int rows = std::max(1, (n + layout.columns - 1) / layout.columns);
    TRgbaImage sheet(cols * step - kPreviewGap, rows * step - kPreviewGap, background);
    for (int i = 0; i < n; ++i) {
        const TRgbaImage preview =
            PreviewImage(blockImages[static_cast<size_t>(i)], layout.cellSize);
        const TPreviewPlace place = PreviewPlaceOf(layout, i);
        const int left = place.left - kPreviewLeft;
        const int top = place.top - kPreviewTop;
        for (int y = 0; y < preview.height; ++y)
            std::copy(preview.Row(y), preview.Row(y) + preview.width, sheet.Row(top + y) + left);
    }
    return sheet;
}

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

int TEffectAnimation::Tick(int shownBlockCount) {
    if (shownBlockCount <= 0)
        return -1;
    if (frameIndex >= shownBlockCount)
        frameIndex = 0;
    const int shown = frameIndex;
    frameIndex = frameIndex + 1 >= shownBlockCount ? 0 : frameIndex + 1;
    return shown;
}

}  // namespace gw
