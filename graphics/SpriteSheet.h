#pragma once
// Sprite sheets: all blocks of one item's graphics group at one zoom level on one picture, in
// the columns and rows of the merge page, with a frame list in the JSON layout sprite tools
// read ({"frames": [...], "meta": {...}}, as TexturePacker's "JSON array" writes it).
#include <cstdint>
#include <string>
#include <vector>

namespace gw {

// A sheet of more pixels than this is refused. Real groups need a small part of it; the cap
// keeps a group of corrupt block sizes from making a picture of gigabytes.
inline constexpr int64_t kMaxSpriteSheetPixels = int64_t{1} << 25;

// Cells of the largest block's size; block i in column i mod columns, row i div columns.
struct TSheetLayout {
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;
    int cellHeight = 0;

    int64_t Width() const { return int64_t{columns} * cellWidth; }
    int64_t Height() const { return int64_t{rows} * cellHeight; }
    int CellLeft(int i) const { return (i % columns) * cellWidth; }
    int CellTop(int i) const { return (i / columns) * cellHeight; }
};

// The layout of n blocks (n >= 1): the merge page's numbers (n made even above 1, c its
// integer square root, n / c columns), with as many rows as the blocks need: for some
// counts (10, 14, ...) the merge page's c rows hold fewer than n cells. Throws RangeError when
// the sheet would pass kMaxSpriteSheetPixels.
TSheetLayout SheetLayoutFor(int n, int cellWidth, int cellHeight);

struct TSheetFrame {
    std::string name;  // the block file's name without ".png", e.g. "12-3"
    int x = 0, y = 0, w = 0, h = 0;
    int block = 0;
    int encoding = 0;
    int paletteSlot = 0;
};

struct TSheetMeta {
    std::string image;             // the sheet's file name
    std::string secondImage;       // the sheet of the blocks' second pictures, or empty
    std::string alphaImage;        // the alpha plane of an indexed sheet, or empty
    std::string secondAlphaImage;  // the same for the second sheet
    bool indexed = false;
    TSheetLayout layout;
    int32_t item = 0;
    std::string group;  // "normal", "shadow" or "effects"
    int zoom = 0;
    int colourTable = 0;
    int transparentIndex = -1;
};

// The frame list as JSON text (UTF-8, LF lines, ending with a line break). Every frame has
// "filename", "frame" {x, y, w, h}, "rotated", "trimmed", "spriteSourceSize", "sourceSize",
// and the block's "block", "encoding" and "paletteSlot".
std::string SheetJson(const std::vector<TSheetFrame>& frames, const TSheetMeta& meta);

}  // namespace gw
