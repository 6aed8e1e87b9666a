/*
 * Draws an item's masks, height map and connection and entrance points as framed squares into RGBA
 * boxes. PaintMaskBox and PaintHeightMapBox pick the box and the item's data, a drawing function
 * derives the square size from the box width, and DrawCell or DrawMarker fills the pixels. The
 * boxes TMaskBoxes creates are square, so the width serves for both directions. Mask and map
 * columns run from right to left. Nothing is kept between calls except the pictures in the boxes.
 */
#include "graphics/MaskPictures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/Errors.h"

namespace gw {

TMaskBoxes::TMaskBoxes(TRgba background) {
    for (size_t k = 0; k < paintBox.size(); ++k) {
        // Index 4 holds the combined picture, which needs room for a border square on each side of
        // the walk mask.
        const int size = k == 4 ? kConnectionBoxSize : kMaskBoxSize;
        paintBox[k] = TRgbaImage(size, size, background);
    }
}

// A rectangle with corners (x1, y1) and (x2, y2) has its outline on x1 .. x2 - 1 and
// y1 .. y2 - 1. The cell's outer rectangle (x, y, x + s - 1, y + s - 1) is covered inside by
// the inner one, so only their two outlines and the inner fill remain.
void DrawCell(TRgbaImage& box, int x, int y, int s, TRgba colour) {
    // With s = 10 and x = 0 the black covers 0 to 8 and the colour 2 to 6, so column 9 keeps the
    // background and separates this cell from the next.
    box.FillRect(x, y, x + s - 1, y + s - 1, kOpaqueBlack);
    box.FillRect(x + 2, y + 2, x + s - 3, y + s - 3, colour);
}

void DrawMarker(TRgbaImage& box, int x, int y, int s, TRgba colour) {
    // For s = 10 the black covers 1 to 7 around the same colour area as in DrawCell, so a marker
    // laid over a cell leaves that cell's outermost black line standing.
    box.FillRect(x + 1, y + 1, x + s - 2, y + s - 2, kOpaqueBlack);
    box.FillRect(x + 2, y + 2, x + s - 3, y + s - 3, colour);
}

void ClearMaskBox(TMaskBoxes& boxes, int k, TRgba background) {
    boxes.paintBox[k >= 0 && k <= 3 ? static_cast<size_t>(k) : 4].Fill(background);
}

namespace {

// Negative counts are refused here too, so they do not reach HasCells and pass for an empty mask.
void CheckMaskSize(const TMaskChunk& mask) {
    if (mask.columns > 32 || mask.rows > 32 || mask.columns < 0 || mask.rows < 0)
        throw RangeError(fmt::format(
            "Range check error: a mask of {} columns and {} rows cannot be drawn (at most 32 "
            "each)",
            mask.columns, mask.rows));
}

bool HasCells(const TMaskChunk& mask) {
    return mask.columns > 0 && mask.rows > 0;
}

}  // namespace

void DrawMask(TRgbaImage& box, const TMaskChunk& mask, TRgba setColour, TRgba clearColour,
              TRgba background) {
    // Cleared before the size check, so a refused mask leaves an empty box and not the previous
    // picture.
    box.Fill(background);
    CheckMaskSize(mask);
    // Must come before the divisions below, which would otherwise divide by zero.
    if (!HasCells(mask))
        return;
    const int c = mask.columns;
    const int r = mask.rows;
    // The tighter direction decides: 10 rows and 20 columns in a 200 pixel box give min(20, 10) =
    // 10. At 32 the size is 6, which still leaves one coloured pixel inside the frame.
    const int s = std::min(box.width / r, box.width / c);
    for (int row = 0; row < r; ++row)
        for (int col = c - 1; col >= 0; --col)
            DrawCell(box, (c - 1 - col) * s, row * s, s,
                     mask.Cell(row, col) ? setColour : clearColour);
}

void DrawHeightMap(TRgbaImage& box, const THighMapChunk& map, TRgba background) {
    const int w = map.width;
    const int r = map.rows;
    // Unlike DrawMask, this returns before the box is cleared, so an empty map leaves the last
    // picture in place. The size error below does the same.
    if (w == 0 || r == 0)
        return;
    if (w < 0 || r < 0 || w > 24 || r > 24)
        throw RangeError(fmt::format(
            "Range check error: a height map of {} columns and {} rows cannot be drawn (at most "
            "24 each)",
            w, r));
    const int s = std::min(box.width / w, box.width / r);
    box.Fill(background);
    // Bottom row first, and each row from right to left; this order decides which cells remain
    // when a height throws.
    for (int row = r - 1; row >= 0; --row) {
        for (int col = 0; col < w; ++col) {
            const int v = map.cells[static_cast<size_t>(row)][static_cast<size_t>(col)];
            TRgba colour;
            if (v == 255) {
                colour = kHeight255Colour;
            } else if (v < 64) {
                // The greatest height here, 63, gives 252, so the product fits a byte.
                const auto g = static_cast<uint8_t>(4 * v);
                colour = Rgba(g, g, g);
            } else {
                throw RangeError(
                    fmt::format("Range check error: height {} at row {}, column {} cannot be shown",
                                v, row, col));
            }
            DrawCell(box, (w - 1 - col) * s, row * s, s, colour);
        }
    }
}

void DrawConnections(TRgbaImage& box, const TMaskChunk& walk, const TConpo2Chunk& conpo,
                     const TEntranceChunk& entrance, const TMaskColours& colours) {
    box.Fill(colours.background);
    CheckMaskSize(walk);
    if (!HasCells(walk))
        return;
    const int c = walk.columns;
    const int r = walk.rows;
    // Two extra squares each way make the border: a 10 x 10 mask in 240 pixels gives 240 / 12 =
    // 20, with mask column 0 at x = 200 and column 9 at x = 20.
    const int s = std::min(box.width / (r + 2), box.width / (c + 2));
    for (int row = 0; row < r; ++row)
        for (int col = c - 1; col >= 0; --col)
            DrawCell(box, (c - col) * s, (row + 1) * s, s,
                     walk.Cell(row, col) ? kWalkSetColour : kWalkClearColour);

    if (conpo.size > 0) {
        // The count derived from size is capped by the length of x, so the loop ends with the
        // stored points.
        const int n = std::min(conpo.size / 3, static_cast<int32_t>(conpo.x.size()));
        for (int i = 0; i < n; ++i) {
            const int x = conpo.x[static_cast<size_t>(i)];
            const int y = conpo.y[static_cast<size_t>(i)];
            // Mirrored like the cells above: x = 0 lands over mask column 0, the rightmost one.
            int gx = c - x;  // orientation 3 and above: top border
            int gy = 0;
            switch (conpo.orientation[static_cast<size_t>(i)]) {
                case 0:  // right
                    gx = c + 1;
                    gy = y + 1;
                    break;
                case 1:  // bottom
                    gy = r + 1;
                    break;
                case 2:  // left
                    gx = 0;
                    gy = y + 1;
                    break;
                default:
                    break;
            }
            DrawMarker(box, gx * s, gy * s, s, colours.conpo);
        }
    }

    if (entrance.size > 0) {
        const int n = std::min(entrance.size / 8, static_cast<int32_t>(entrance.gridX.size()));
        const float fs = static_cast<float>(s);
        for (int i = 0; i < n; ++i) {
            // Entrance coordinates count half squares: with c = 10 and s = 20, gridX 4 gives fx =
            // 20 * (10 - 2) = 160 and, past the border, x = 180.
            const float gx = entrance.gridX[static_cast<size_t>(i)];
            const float gy = entrance.gridY[static_cast<size_t>(i)];
            // Single precision, rounded to the nearest integer with ties to even.
            const float fx = fs * (static_cast<float>(c) - 0.5f * gx);
            const float fy = fs * (0.5f * gy);
            const int x = s + static_cast<int>(std::nearbyint(fx));
            const int y = s + static_cast<int>(std::nearbyint(fy));
            DrawMarker(box, x, y, s, colours.entrance);
        }
    }
}

void PaintMaskBox(TMaskBoxes& boxes, const TItemRecord& item, int k, const TMaskColours& colours) {
    switch (k) {
        case 0:
            DrawMask(boxes.paintBox[0], item.walkMask, kMaskSetColour, kMaskClearColour,
                     colours.background);
            break;
        case 1:
            DrawMask(boxes.paintBox[1], item.shotMask, kMaskSetColour, kMaskClearColour,
                     colours.background);
            break;
        case 2:
            DrawMask(boxes.paintBox[2], item.ownMask, kMaskSetColour, kMaskClearColour,
                     colours.background);
            break;
        // Takes k = 3 as well: the height map is painted by PaintHeightMapBox, although
        // ClearMaskBox does clear its box for k = 3.
        default:
            DrawConnections(boxes.paintBox[4], item.walkMask, item.conpo2, item.entrance, colours);
            break;
    }
}

void PaintHeightMapBox(TMaskBoxes& boxes, const TItemRecord& item, const TMaskColours& colours) {
    DrawHeightMap(boxes.paintBox[3], item.highMap, colours.background);
}

}  // namespace gw
