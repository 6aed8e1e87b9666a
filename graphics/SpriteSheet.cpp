/*
 * Computes the grid of a sprite sheet and writes the frame list that describes it. SheetLayoutFor
 * turns a block count and a cell size into columns and rows; the layout then goes, with the file
 * names and other sheet data, into a TSheetMeta, which SheetJson writes after the frames. Nothing
 * here draws pixels or compares the frames with the layout.
 */
#include "graphics/SpriteSheet.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "core/Errors.h"

namespace gw {

namespace {

// Counts up to the largest c with c * c <= n. For n >= 1 the result is at least 1, so
// SheetLayoutFor can divide by it.
int64_t IntegerSqrt(int64_t n) {
    int64_t c = 0;
    while ((c + 1) * (c + 1) <= n)
        ++c;
    return c;
}

}  // namespace

TSheetLayout SheetLayoutFor(int n, int cellWidth, int cellHeight) {
    if (n <= 0 || cellWidth <= 0 || cellHeight <= 0)
        throw RangeError(fmt::format("Range check error: a sheet of {} blocks of {} x {} pixels", n,
                                     cellWidth, cellHeight));
    int64_t even = n;
    if (even > 1 && even % 2 == 1)
        ++even;
    const int64_t c = IntegerSqrt(even);
    const int64_t columns = even / c;
    // Rounded up so that a partly filled last row counts: 7 blocks give even 8, c 2, 4 columns and
    // 2 rows; 10 give c 3, 3 columns and 4 rows, where 3 rows would hold only 9.
    const int64_t rows = (n + columns - 1) / columns;
    TSheetLayout layout;
    layout.columns = static_cast<int>(columns);
    layout.rows = static_cast<int>(rows);
    layout.cellWidth = cellWidth;
    layout.cellHeight = cellHeight;
    if (layout.Width() * layout.Height() > kMaxSpriteSheetPixels)
        throw RangeError(fmt::format(
            "Range check error: a sheet of {} x {} pixels ({} blocks of up to {} x {}) is larger "
            "than {} pixels",
            layout.Width(), layout.Height(), n, cellWidth, cellHeight, kMaxSpriteSheetPixels));
    return layout;
}

std::string SheetJson(const std::vector<TSheetFrame>& frames, const TSheetMeta& meta) {
    using nlohmann::ordered_json;
    ordered_json list = ordered_json::array();
    for (const TSheetFrame& f : frames) {
        ordered_json j;
        j["filename"] = f.name;
        j["frame"] = {{"x", f.x}, {"y", f.y}, {"w", f.w}, {"h", f.h}};
        j["rotated"] = false;
        j["trimmed"] = false;
        j["spriteSourceSize"] = {{"x", 0}, {"y", 0}, {"w", f.w}, {"h", f.h}};
        j["sourceSize"] = {{"w", f.w}, {"h", f.h}};
        j["block"] = f.block;
        j["encoding"] = f.encoding;
        j["paletteSlot"] = f.paletteSlot;
        list.push_back(std::move(j));
    }
    ordered_json m;
    m["app"] = "Gildwerk";
    m["version"] = "1";
    m["image"] = meta.image;
    m["format"] = meta.indexed ? "I8" : "RGBA8888";
    m["size"] = {{"w", meta.layout.Width()}, {"h", meta.layout.Height()}};
    m["scale"] = "1";
    m["item"] = meta.item;
    m["group"] = meta.group;
    m["zoom"] = meta.zoom;
    m["colourTable"] = meta.colourTable;
    // Optional keys are left out rather than written empty. Index 0 can be the transparent one, so
    // only a negative index means none.
    if (meta.transparentIndex >= 0)
        m["transparentIndex"] = meta.transparentIndex;
    m["columns"] = meta.layout.columns;
    m["rows"] = meta.layout.rows;
    m["cell"] = {{"w", meta.layout.cellWidth}, {"h", meta.layout.cellHeight}};
    if (!meta.secondImage.empty())
        m["secondImage"] = meta.secondImage;
    if (!meta.alphaImage.empty())
        m["alphaImage"] = meta.alphaImage;
    if (!meta.secondAlphaImage.empty())
        m["secondAlphaImage"] = meta.secondAlphaImage;
    ordered_json doc;
    doc["frames"] = std::move(list);
    doc["meta"] = std::move(m);
    // Item titles are bytes from the container; a name that is not valid UTF-8 is replaced
    // rather than stopping the export.
    return doc.dump(2, ' ', false, ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace gw
