#pragma once
// TItemRecord: one parsed item of the container.
#include <cstdint>

namespace gw {

// The ENTRY group of an item.
struct TItemInfo {
    int32_t position = 0;
    int32_t size = 0;
    int32_t integer1 = 0;
    int32_t id = 0;
};

struct TItemRecord {
    TItemInfo entry;
};

}  // namespace gw
