#pragma once
// Comparing two parsed item records field by field, for the item writer's round trip: the
// record of an item and the record of what the writer made of it.
#include <string>
#include <string_view>
#include <vector>

namespace gw {
struct TItemRecord;
}

namespace gw::test {

struct TRecordCompare {
    // The sizes the writer works out instead of copying them (the item's ENTRY size, HAEUSER,
    // the inner ENTRY chunks, SHADOW+12, OBJECTPOS) are not compared: for an item that was not
    // laid out as the writer lays it out.
    bool sizesWorkedOut = false;
};

// What differs between the record of an item (before) and the record read back from what the
// writer made of it (after), one line per field; empty when they agree. Chunk positions are not
// compared, only whether a chunk is there. Block 0 of a zoom level keeps its data offset; every
// other block's offset in after is its distance from block 0 in before.
std::vector<std::string> RecordDifferences(const TItemRecord& before, const TItemRecord& after,
                                           TRecordCompare options = {});

// A container (built by ContainerBuilder, no colour tables) holding one item given as the bytes
// of its ENTRY chunk, as the writer writes them; the tail TEXTURES chunks have room for
// tailData bytes each.
std::string ContainerOfItem(std::string_view itemBytes, size_t tailData = 100);

}  // namespace gw::test
