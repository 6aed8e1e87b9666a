#pragma once
// Large blocks of fresh memory on huge pages, where the system has them. The first write to a
// fresh page costs a fault; on huge pages there is one fault per 2 MB instead of one per 4 KB,
// and filling a block of many megabytes then takes a fraction of the time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "core/Sanitizers.h"

namespace gw {

inline constexpr size_t kHugePage = size_t{2} << 20;

// n rounded up to whole huge pages (0 when that does not fit a size_t).
inline size_t HugePageRound(size_t n) {
    return (n + kHugePage - 1) & ~(kHugePage - 1);
}

// len bytes (a multiple of the system's page size) of fresh zero memory starting on a
// huge-page boundary, with nothing else kept mapped around them; nullptr when the system has no
// room. Free with MemoryUnmap(p, len).
void* MapAlignedMemory(size_t len) noexcept;
void MemoryUnmap(void* p, size_t len) noexcept;

// n bytes or more on huge pages: *mapped gets the length, whole huge pages. Throws
// std::bad_alloc. Free with MemoryUnmap(p, *mapped).
void* MapHugeBlock(size_t n, size_t* mapped);

// std::allocator for most blocks; a block of kFrom bytes or more is mapped on huge pages. A
// smaller block stays with the heap, where a mapping of whole huge pages would waste too much.
template <class T>
struct TLargeBlockAllocator {
    using value_type = T;
    static constexpr size_t kFrom = 2 * kHugePage;

    TLargeBlockAllocator() = default;
    template <class U>
    TLargeBlockAllocator(const TLargeBlockAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        if (n * sizeof(T) < kFrom)
            return std::allocator<T>().allocate(n);
        size_t mapped = 0;
        return static_cast<T*>(MapHugeBlock(n * sizeof(T), &mapped));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n * sizeof(T) < kFrom)
            std::allocator<T>().deallocate(p, n);
        else
            MemoryUnmap(p, HugePageRound(n * sizeof(T)));
    }
    template <class U>
    bool operator==(const TLargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

// Slots of one size, cut from blocks that grow with the slots in use: the first blocks are
// small, so that a few slots cost little; a block of a huge page or more lies on huge pages, so
// that thousands of slots made at once fault in 2 MB at a time. A freed slot is kept for the
// next one asked for; the blocks stay until the pool goes. Safe to use from several threads.
class TSlotPool {
  public:
    explicit TSlotPool(size_t slotSize);
    ~TSlotPool();
    TSlotPool(const TSlotPool&) = delete;
    TSlotPool& operator=(const TSlotPool&) = delete;

    void* Allocate();  // throws std::bad_alloc
    void Free(void* p) noexcept;

  private:
    const size_t slotSize_;
    std::mutex mutex_;
    void* free_ = nullptr;     // the freed slots, each holding the next one's address
    uint8_t* next_ = nullptr;  // the current block's slots not yet given out
    size_t left_ = 0;
    size_t slots_ = 0;  // in all blocks
    struct TBlock {
        void* data;
        size_t bytes;
    };
    std::vector<TBlock> blocks_;
    static void Release(const TBlock& block) noexcept;
};

}  // namespace gw
