/*
 * Estimates the memory held behind strings and item records, and ends an open with an error once
 * the running total passes the budget's limit. Sizes follow the capacity of a string or vector,
 * not its length, because the capacity is what was allocated.
 */
#include "core/OpenBudget.h"

#include "core/Errors.h"
#include "core/ItemRecord.h"

namespace gw {

namespace {

// What the allocator adds to every block it hands out.
constexpr int64_t kAllocationBytes = 16;

}  // namespace

void TOpenBudget::Charge(int64_t bytes) {
    // Added before the check, so a budget that has been passed stays passed.
    used_ += bytes;
    if (used_ > limit_)
        throw RangeError("Range check error: the items need more than " + std::to_string(limit_) +
                         " bytes of memory, more than a file of " + std::to_string(fileSize_) +
                         " bytes can describe");
}

int64_t HeapBytes(const std::string& s) {
    const auto* object = reinterpret_cast<const char*>(&s);
    const char* data = s.data();
    // Characters inside the object itself need no block of their own.
    if (data >= object && data < object + sizeof s)
        return 0;
    // Room for the terminating zero is added: a capacity of 30 counts as 30 + 1 + 16 = 47.
    return static_cast<int64_t>(s.capacity()) + 1 + kAllocationBytes;
}

int64_t HeapBytes(std::span<const std::string> texts) {
    int64_t bytes = 0;
    for (const std::string& t : texts)
        bytes += HeapBytes(t);
    return bytes;
}

int64_t RecordHeapBytes(const TItemRecord& item) {
    int64_t bytes = HeapBytes(item.prodType.text) + HeapBytes(item.inframin.text) +
                    HeapBytes(item.forschType.text) + HeapBytes(item.bauSample.text);
    for (const std::string& t : item.ware.text)
        bytes += HeapBytes(t);
    for (const std::string& t : item.rohstoff.text)
        bytes += HeapBytes(t);
    for (const TGraphicsGroup& g : item.groups) {
        bytes += HeapBytes(g.gfxData.name) + HeapBytes(g.titleText);
        for (const TZoomTextures& z : g.zoom) {
            if (z.blocks.capacity() == 0)
                continue;
            bytes +=
                static_cast<int64_t>(z.blocks.capacity() * sizeof(TBshBlock)) + kAllocationBytes;
            for (const TBshBlock& b : z.blocks)
                bytes += HeapBytes(b.name);
        }
    }
    return bytes;
}

}  // namespace gw
