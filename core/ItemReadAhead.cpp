#include "core/ItemReadAhead.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "core/Container.h"
#include "core/ItemParser.h"
#include "core/ItemRecord.h"
#include "core/OpenBudget.h"
#include "core/StringGrid.h"

namespace gw {

namespace {

// Items read ahead and not yet taken by the scan, per reading thread, at most: the memory they
// hold stays small, however far the reading threads could run ahead of a scan that waits.
constexpr size_t kWindowPerThread = 32;
constexpr size_t kWakeEvery = 8;

}  // namespace

TItemReadAhead::TItemReadAhead(const TFileImages& files, const TTextLists& texts,
                               const TTypeLineIndex& typeLines, IHouseGraphicsReader* graphics,
                               std::vector<int32_t> positions, const TReadAheadOptions& options)
    : files_(files),
      texts_(texts),
      typeLines_(typeLines),
      positions_(std::move(positions)),
      scanReadsInline_(options.scanReadsInline),
      slots_(kWindowPerThread * static_cast<size_t>(std::max(options.threads, 0) + 1)) {
    for (size_t i = 0; i < slots_.size(); ++i)
        slots_[i].tag.store(Tag(i, kFree));
    const int threads = std::max(options.threads, 0);
    for (int i = 0; i <= threads; ++i) {
        auto reader = std::make_unique<TReader>();
        reader->local.AnlagenGrid.SetSize(kAnlagenGridCols, 2);
        if (graphics) {
            reader->graphics = graphics->NewReadAhead(reader->local);
            if (!reader->graphics) {
                // The graphics cannot be read ahead, so no item can.
                positions_.clear();
                return;
            }
        }
        readers_.push_back(std::move(reader));
    }
    for (size_t i = 1; i < readers_.size(); ++i) {
        try {
            threads_.emplace_back([this, i] { Work(i); });
        } catch (const std::system_error&) {
            break;  // fewer threads read ahead
        }
    }
}

TItemReadAhead::~TItemReadAhead() {
    Stop();
    for (std::thread& t : threads_)
        t.join();
}

void TItemReadAhead::Stop() {
    stop_.store(true);
    // Wakes the reading threads that wait for the scan.
    released_.store(std::numeric_limits<uint32_t>::max() / 2);
    released_.notify_all();
}

bool TItemReadAhead::Claim(size_t index) {
    uint32_t expected = Tag(index, kFree);
    return SlotOf(index).tag.compare_exchange_strong(expected, Tag(index, kReading));
}

void TItemReadAhead::Read(size_t index, TReader& reader) {
    TSlot& slot = SlotOf(index);
    TItemAhead& ahead = slot.item;
    TStringGrid& grid = reader.local.AnlagenGrid;
    State state = kFailed;
    try {
        // A fresh record and fresh cells, as the scan's own reading starts with.
        if (ahead.record) {
            std::destroy_at(ahead.record.get());
            std::construct_at(ahead.record.get());
        } else {
            ahead.record = std::make_unique<TItemRecord>();
        }
        for (int c = 0; c < grid.ColCount(); ++c)
            std::string().swap(grid.Cell(c, 1));
        ReadItemEntry(files_, positions_[index], *ahead.record);
        TScanState scan;
        scan.row = 1;
        scan.graphics = reader.graphics.get();
        ParseItemChunks(TParseContext{files_, texts_, grid, &typeLines_}, *ahead.record, scan);
        ahead.held = reader.graphics ? reader.graphics->TakeHeld() : nullptr;
        ahead.row.resize(static_cast<size_t>(grid.ColCount()));
        for (int c = 0; c < grid.ColCount(); ++c)
            ahead.row[static_cast<size_t>(c)].swap(grid.Cell(c, 1));
        ahead.recordHeap = RecordHeapBytes(*ahead.record);
        ahead.rowHeap = HeapBytes(ahead.row);
        ahead.end = ahead.record->entry.End();
        state = kRead;
    } catch (...) {
        // The scan reads the item again and meets the error itself.
        if (reader.graphics)
            reader.graphics->TakeHeld();
        ahead.held.reset();
    }
    slot.tag.store(Tag(index, state), std::memory_order_release);
    slot.tag.notify_all();
}

void TItemReadAhead::Work(size_t thread) {
    // Thread t reads the items t, t + n, t + 2n, ... of n readers, and the scan's thread the
    // items it comes to first. As the slots are a multiple of n, each slot is filled by one
    // thread only, which frees what it allocated there itself.
    TReader& reader = *readers_[thread];
    for (size_t index = thread; index < positions_.size(); index += readers_.size()) {
        uint32_t released = released_.load(std::memory_order_acquire);
        while (index >= released + slots_.size()) {
            released_.wait(released);
            released = released_.load(std::memory_order_acquire);
        }
        if (stop_.load())
            return;
        if (Claim(index))
            Read(index, reader);
    }
}

bool TItemReadAhead::ReadOwnAhead(size_t index) {
    const size_t n = readers_.size();
    const size_t limit = std::min<size_t>(positions_.size(), released_.load() + slots_.size());
    for (size_t own = (index / n + 1) * n; own < limit; own += n)
        if (Claim(own)) {
            Read(own, *readers_[0]);
            return true;
        }
    return false;
}

TItemAhead* TItemReadAhead::Take(size_t index, int32_t pos) {
    if (stop_.load() || index >= positions_.size())
        return nullptr;
    if (positions_[index] != pos) {
        // The scan went another way than foreseen: it reads the rest itself.
        Stop();
        return nullptr;
    }
    TSlot& slot = SlotOf(index);
    for (;;) {
        const uint32_t tag = slot.tag.load(std::memory_order_acquire);
        switch (tag & 3) {
            case kFree:
                if (!Claim(index))
                    break;
                if (scanReadsInline_)
                    return nullptr;
                Read(index, *readers_[0]);
                break;
            case kReading:
                if (!ReadOwnAhead(index))
                    slot.tag.wait(tag);
                break;
            case kRead:
                return &slot.item;
            default:
                return nullptr;
        }
    }
}

void TItemReadAhead::Release(size_t index) {
    if (stop_.load() || index >= positions_.size())
        return;
    // What the slot holds is freed by the thread that fills it next.
    TSlot& slot = SlotOf(index);
    slot.tag.store(Tag(index + slots_.size(), kFree), std::memory_order_release);
    released_.store(static_cast<uint32_t>(index + 1), std::memory_order_release);
    // A thread waiting for room is woken once per few items, not once per item: it then has
    // room for several. It never waits for an item the scan waits for, which it has claimed.
    if ((index + 1) % kWakeEvery == 0)
        released_.notify_all();
}

}  // namespace gw
