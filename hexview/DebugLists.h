#pragma once
// The lines the buttons of the debug page print into the debug log: the block reference list of
// one zoom level (ClrDebugMemoButton1Click, which empties the log first), the effect list
// (ShowEffectListButtonClick) and BshList (ShowEffectListButton1Click).
#include <cstdint>
#include <string>
#include <string_view>

#include "core/BlockRefList.h"
#include "core/Text.h"

namespace gw {

// The zoom level whose list a test-offset button prints: tag 0 ("Test Highofsets") zoom 0,
// tag 1 ("Test Lowofsets") zoom 2.
int BlockRefZoomForTag(int tag);

// "ID  ", the item ID padded to 6 and the key padded to 12 characters, per entry in list order.
TextList BlockRefLines(const TBlockRefList& list);

// "ID", id padded to 6, graphics name padded to 50, title padded to 30, master id padded to 8
// and data offset padded to 10 characters (all on the left).
std::string EffectListLine(int32_t id, std::string_view graphicsName, std::string_view title,
                           int32_t masterId, int32_t dataOffset);

// One line per entry of an effect list, in order. Entry is any type with id, graphicsName,
// title, masterId and dataOffset (the graphics room's TEffectEntry).
template <typename EffectList>
TextList EffectListLines(const EffectList& entries) {
    TextList lines;
    for (const auto& e : entries)
        lines.push_back(EffectListLine(e.id, e.graphicsName, e.title, e.masterId, e.dataOffset));
    return lines;
}

// Every line of BshList, the heading first.
inline TextList BshListLines(const TextList& BshList) {
    return BshList;
}

}  // namespace gw
