#pragma once
// The pictures of the item view's mask page: the walk, shot and own masks, the height map and
// the walk mask framed by its connection and entrance points, drawn into RGBA boxes.
#include <array>

#include "core/ItemRecord.h"
#include "graphics/RgbaImage.h"

namespace gw {

inline constexpr int kMaskBoxSize = 200;        // PaintBox1 .. PaintBox4
inline constexpr int kConnectionBoxSize = 240;  // PaintBox5

inline constexpr TRgba kMaskSetColour = Rgba(255, 0, 0);
inline constexpr TRgba kMaskClearColour = Rgba(0, 128, 0);
inline constexpr TRgba kWalkSetColour = Rgba(255, 255, 0);
inline constexpr TRgba kWalkClearColour = Rgba(0, 255, 0);
inline constexpr TRgba kHeight255Colour = Rgba(255, 0, 0);

struct TMaskColours {
    TRgba background = Rgba(240, 240, 240);  // the button face
    TRgba conpo = Rgba(0, 255, 255);         // ConpoColorPanel, aqua at start
    TRgba entrance = Rgba(255, 0, 255);      // EntranceColorPanel, fuchsia at start
};

// PaintBox1 .. PaintBox5. They keep their last picture until they are painted again.
struct TMaskBoxes {
    std::array<TRgbaImage, 5> paintBox;
    explicit TMaskBoxes(TRgba background = TMaskColours{}.background);
};

// A cell: a black frame two pixels wide around the colour; its last column and row are left
// as they were. A marker is the same without the outer frame line.
void DrawCell(TRgbaImage& box, int x, int y, int s, TRgba colour);
void DrawMarker(TRgbaImage& box, int x, int y, int s, TRgba colour);

// ClearMaskBox: k 0 .. 3 is PaintBox1 .. PaintBox4, any other value PaintBox5.
void ClearMaskBox(TMaskBoxes& boxes, int k, TRgba background);

// A mask in a box: column 0 of the mask is the rightmost square, row 0 the top row. A mask
// without rows or columns leaves the box cleared; more than 32 of either is a RangeError.
void DrawMask(TRgbaImage& box, const TMaskChunk& mask, TRgba setColour, TRgba clearColour,
              TRgba background);

// PaintBox4Paint: nothing when the map has no width or no rows. A height from 64 to 254
// cannot be shown: RangeError at that cell, the cells drawn before it stay.
void DrawHeightMap(TRgbaImage& box, const THighMapChunk& map, TRgba background);

// PaintBox5Paint: the walk mask with a border of one cell carrying the connection points, the
// entrance points laid over it. An orientation above 3 counts as 3 (top border). Without a
// walk mask the box is only cleared.
void DrawConnections(TRgbaImage& box, const TMaskChunk& walk, const TConpo2Chunk& conpo,
                     const TEntranceChunk& entrance, const TMaskColours& colours);

// PaintMaskBox: k 0 walk mask (PaintBox1), 1 shot mask, 2 own mask, any other value the
// combined picture (PaintBox5).
void PaintMaskBox(TMaskBoxes& boxes, const TItemRecord& item, int k,
                  const TMaskColours& colours = {});
// PaintBox4Paint for the item's height map.
void PaintHeightMapBox(TMaskBoxes& boxes, const TItemRecord& item,
                       const TMaskColours& colours = {});

}  // namespace gw
