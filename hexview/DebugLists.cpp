/*
 * Maps a button tag to a zoom level and pads block reference and effect fields on the left, so
 * that values that fit line up in columns.
 */
#include "hexview/DebugLists.h"

#include "core/Errors.h"
#include "core/Primitives.h"

namespace gw {

int BlockRefZoomForTag(int tag) {
    // Past this check tag is 0 or 1, so the 2 returned below stands for tag 1 alone.
    if (tag != 0 && tag != 1)
        throw RangeError("Test offset button tag " + std::to_string(tag));
    return tag == 0 ? 0 : 2;
}

TextList BlockRefLines(const TBlockRefList& list) {
    TextList lines;
    lines.reserve(list.Count());
    list.ForEach([&](const TBlockRef& r) {
        lines.push_back("ID  " + PadNumber(r.itemId, 6, true) + PadNumber(r.key, 12, true));
    });
    return lines;
}

std::string EffectListLine(int32_t id, std::string_view graphicsName, std::string_view title,
                           int32_t masterId, int32_t dataOffset) {
    return "ID" + PadNumber(id, 6, true) + PadLeft(graphicsName, 50) + PadLeft(title, 30) +
           PadNumber(masterId, 8, true) + PadNumber(dataOffset, 10, true);
}

}  // namespace gw
