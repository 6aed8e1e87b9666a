#pragma once
// One item's whole record as JSON: ENTRY, then every chunk kind by its description (its position
// and fields under their labels), the graphics part under HAEUSER. Texts are UTF-8; a single is
// the shortest decimal that reads back to it.
#include <nlohmann/json.hpp>

#include "core/ItemRecord.h"

namespace gw {

nlohmann::ordered_json ItemJson(const TItemRecord& record);

}  // namespace gw
