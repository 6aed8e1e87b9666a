#pragma once
// Items of an open read ahead on other threads. The scan still walks the items one by one in
// container order; where an item has been read ahead, the scan takes its record, its grid row
// and what its graphics held back, and publishes them as its own reading would have. An item
// whose reading ahead failed, or which would not fit the budget, is read again by the scan, so
// errors, messages and the budget come out exactly as without reading ahead.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/ItemParser.h"

namespace gw {

class IHouseGraphicsReader;
class IHeldGraphics;
struct TFileImages;
struct TTextLists;

// An item read ahead, as the scan takes it over.
struct TItemAhead {
    std::unique_ptr<TItemRecord> record;
    std::vector<std::string> row;         // its cells of AnlagenGrid
    std::unique_ptr<IHeldGraphics> held;  // nullptr: its graphics held nothing back
    // What the scan needs of the record, counted where it was read: the record's lines then
    // stay in the cache of the core that read it.
    int64_t recordHeap = 0;  // RecordHeapBytes of the record
    int64_t rowHeap = 0;     // HeapBytes of the row
    int64_t end = 0;         // where the item ends
};

class TItemReadAhead {
  public:
    // positions: the ENTRY tags of the items as the scan will meet them, in order.
    // typeLines: the open's index of the type lists, which outlives the reading ahead.
    TItemReadAhead(const TFileImages& files, const TTextLists& texts,
                   const TTypeLineIndex& typeLines, IHouseGraphicsReader* graphics,
                   std::vector<int32_t> positions, const TReadAheadOptions& options);
    ~TItemReadAhead();
    TItemReadAhead(const TItemReadAhead&) = delete;
    TItemReadAhead& operator=(const TItemReadAhead&) = delete;

    // Item index (0-based) of the scan, whose ENTRY tag is at pos: the item read ahead, or
    // nullptr when the scan reads it itself (not read ahead, failed, or another position than
    // foreseen, after which nothing more is read ahead). Waits while it is being read.
    TItemAhead* Take(size_t index, int32_t pos);
    // The scan is done with item index (taken or read itself): its place is free again.
    void Release(size_t index);

  private:
    // A slot serves the items index, index + slots, ...; its tag is the item it serves now
    // (times 4) and that item's state, so that a thread that took an index late cannot claim
    // the slot for a later item.
    // 32-bit, as waiting on them then needs no system call unless a thread does wait.
    enum State : uint32_t { kFree, kReading, kRead, kFailed };
    struct TSlot {
        std::atomic<uint32_t> tag{0};
        TItemAhead item;
    };
    // What one reading thread reads into: a grid of one item row, and its graphics reader.
    struct TReader {
        TContainerState local;
        std::unique_ptr<IHouseGraphicsReader> graphics;
    };

    static uint32_t Tag(size_t index, State state) {
        return static_cast<uint32_t>(index << 2 | state);
    }
    TSlot& SlotOf(size_t index) { return slots_[index % slots_.size()]; }
    bool Claim(size_t index);
    void Read(size_t index, TReader& reader);
    void Work(size_t thread);
    // While the scan waits for item index, its thread reads one of its own later items ahead;
    // false when there is none left in the window.
    bool ReadOwnAhead(size_t index);
    void Stop();

    const TFileImages& files_;
    const TTextLists& texts_;
    const TTypeLineIndex& typeLines_;
    std::vector<int32_t> positions_;
    const bool scanReadsInline_;
    std::vector<TSlot> slots_;
    std::vector<std::unique_ptr<TReader>> readers_;  // [0] is the scan thread's own
    std::atomic<uint32_t> released_{0};              // the items released, all in front
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace gw
