#pragma once
// What an open of a container builds in the core: the item records in container order, the
// item grid, the block references and the zoom data bases.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/BlockRefList.h"
#include "core/ItemRecord.h"
#include "core/StringGrid.h"

namespace gw {

using TItemList = std::vector<std::unique_ptr<TItemRecord>>;

struct TContainerState {
    TItemList itemList;
    TItemRecord* currentItem = nullptr;
    std::array<TBlockRefList, 3> BlockRefList;
    std::array<int32_t, 3> zoomDataBase{};
    bool containerBusy = true;  // from start-up until the first open completes, and during an open
    TStringGrid AnlagenGrid;
};

}  // namespace gw
