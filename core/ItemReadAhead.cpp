#include "core/ItemReadAhead.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "core/Container.h"
#include "core/ItemParser.h"
#include "core/ItemRecord.h"
#include "core/StringGrid.h"

namespace gw {

namespace {

// Items read ahead and not yet taken by the scan, at most: the memory they hold stays small,
// however far the reading threads could run ahead of a scan that waits for its window.
constexpr size_t kWindow = 128;

}  // namespace

TItemReadAhead::TItemReadAhead(const TFileImages& files, const TTextLists& texts,
                               IHouseGraphicsReader* graphics, std::vector<int32_t> positions,
                               const TReadAheadOptions& options)
    : files_(files),
      texts_(texts),
      positions_(std::move(positions)),
      scanReadsInline_(options.scanReadsInline),
      slots_(std::clamp<size_t>(positions_.size(), 1, kWindow)) {
    for (size_t i = 0; i < slots_.size(); ++i)
        slots_[i].tag.store(uint64_t{i} << 2 | kFree);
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
            threads_.emplace_back([this, r = readers_[i].get()] { Work(*r); });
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
    released_.store(std::numeric_limits<size_t>::max() / 2);
    released_.notify_all();
}

bool TItemReadAhead::Claim(size_t index) {
    uint64_t expected = uint64_t{index} << 2 | kFree;
    return SlotOf(index).tag.compare_exchange_strong(expected, uint64_t{index} << 2 | kReading);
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
        ParseItemChunks(TParseContext{files_, texts_, grid}, *ahead.record, scan);
        ahead.held = reader.graphics ? reader.graphics->TakeHeld() : nullptr;
        ahead.row.resize(static_cast<size_t>(grid.ColCount()));
        for (int c = 0; c < grid.ColCount(); ++c)
            ahead.row[static_cast<size_t>(c)].swap(grid.Cell(c, 1));
        state = kRead;
    } catch (...) {
        // The scan reads the item again and meets the error itself.
        if (reader.graphics)
            reader.graphics->TakeHeld();
        ahead.held.reset();
    }
    slot.tag.store(uint64_t{index} << 2 | state, std::memory_order_release);
    slot.tag.notify_all();
}

void TItemReadAhead::Work(TReader& reader) {
    while (!stop_.load()) {
        const size_t index = cursor_.fetch_add(1);
        if (index >= positions_.size())
            return;
        size_t released = released_.load(std::memory_order_acquire);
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

bool TItemReadAhead::HelpOne(size_t after) {
    const size_t limit =
        std::min(positions_.size(), released_.load(std::memory_order_acquire) + slots_.size());
    size_t index = cursor_.load();
    while (index < limit) {
        if (!cursor_.compare_exchange_weak(index, index + 1))
            continue;
        if (index > after && Claim(index)) {
            Read(index, *readers_[0]);
            return true;
        }
        index = cursor_.load();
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
        const uint64_t tag = slot.tag.load(std::memory_order_acquire);
        switch (tag & 3) {
            case kFree:
                if (!Claim(index))
                    break;
                if (scanReadsInline_)
                    return nullptr;
                Read(index, *readers_[0]);
                break;
            case kReading:
                if (!HelpOne(index))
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
    TSlot& slot = SlotOf(index);
    slot.item.held.reset();
    slot.tag.store(uint64_t{index + slots_.size()} << 2 | kFree, std::memory_order_release);
    released_.store(index + 1, std::memory_order_release);
    released_.notify_all();
}

}  // namespace gw
