#pragma once
// The block previews of the item view: how many columns and how large, where each preview
// goes, how large its picture is, and the effect animation that plays them.
#include <cstdint>
#include <vector>

#include "graphics/RgbaImage.h"

namespace gw {

inline constexpr int kPreviewCellCount = 256;

// What the previews of one item and one sheet of them may hold. The layout gives far less (at
// most 256 previews of 32 pixels, or 64 of 55); the caps keep a layout gone wrong, or a caller
// handing over full block pictures, from taking the memory of full pictures.
inline constexpr int64_t kMaxPreviewPixels = int64_t{1} << 20;
inline constexpr int64_t kMaxSheetPixels = int64_t{1} << 22;
inline constexpr int kPreviewLeft = 530;  // left edge of preview 0 on the view page
inline constexpr int kPreviewTop = 40;
inline constexpr int kPreviewGap = 4;

struct TPreviewLayout {
    int columns = 2;
    int cellSize = 170;
};

// The layout for n previews: 2 columns of 170 pixels up to 4, then 3 of 110, 4 of 85, 5 of 65,
// 6 of 55 and above 64 previews 7 of 32.
TPreviewLayout PreviewLayoutFor(int n);

// Refuses (RangeError) n previews of the layout when their cells hold more than
// kMaxPreviewPixels.
void CheckPreviewPixels(int n, const TPreviewLayout& layout);

struct TPreviewPlace {
    int left = 0;
    int top = 0;
};
// Where preview i goes on the view page.
TPreviewPlace PreviewPlaceOf(const TPreviewLayout& layout, int i);

struct TPreviewSize {
    int width = 0;
    int height = 0;
};
// The picture size of a block of w x h pixels in a cell of s pixels: the longer side gets s,
// the other its share, computed in floating point, rounded to single precision and truncated.
// A block without pixels gets no picture (0 x 0).
TPreviewSize PreviewSizeOf(int w, int h, int s);

// The picture stretched to w x h pixels (nearest pixel). An empty picture or size gives an
// empty picture.
TRgbaImage StretchImage(const TRgbaImage& source, int w, int h);

// The preview picture of a block image in a cell of s pixels.
TRgbaImage PreviewImage(const TRgbaImage& block, int s);

// One frame of the effect animation: the preview doubled in both directions, its fuchsia
// pixels (the transparent ground) made fully transparent.
TRgbaImage AnimationFrame(const TRgbaImage& preview);

// The previews (pictures made for the cells of PreviewLayoutFor(their count), as PreviewImage
// makes them) laid out on one sheet as the view page lays them out (the sheet starts at the
// first preview's corner); the background fills what no preview covers, and a preview larger
// than its cell is cut at the cell's edge. A sheet of more than kMaxSheetPixels is refused
// (RangeError) before it is made.
TRgbaImage PreviewSheetOf(const std::vector<TRgbaImage>& previews, TRgba background);

// The sheet of full block pictures: each made a preview, then laid out as above.
TRgbaImage PreviewSheet(const std::vector<TRgbaImage>& blockImages, TRgba background);

// The "Show Effect" page's timer state: which preview the next tick shows.
struct TEffectAnimation {
    static constexpr int kTrackMin = 10;
    static constexpr int kTrackMax = 500;
    int trackBarPosition = 50;  // TrackBar1
    int interval = 100;         // Timer1, milliseconds
    bool enabled = false;
    int frameIndex = 0;

    // PageControl3Change: with an effects group, showing ShowEffectsTab starts the timer at
    // frame 0 with the slider's interval; any other page stops it.
    void PageChanged(bool itemHasEffects, bool showEffectsPage);
    // TrackBar1Change: the interval follows the slider at once.
    void TrackBarChanged(int position);
    // Timer1Timer: the preview to show now, or -1 when there is none; moves to the next frame.
    int Tick(int shownBlockCount);
};

}  // namespace gw
