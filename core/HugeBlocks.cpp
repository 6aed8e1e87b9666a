/*
 * Takes large blocks from the system on 2 MB boundaries and cuts equal slots from pooled blocks.
 * MapHugeBlock rounds a request up to whole huge pages and builds on MapAlignedMemory; the pool
 * uses it for a block of at least one huge page and the heap for smaller ones. Under the address
 * sanitizer, slots not handed out are poisoned, so the pool unpoisons a slot before it reads or
 * returns it.
 */
#include "core/HugeBlocks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#if defined(GILDWERK_ASAN)
#include <sanitizer/asan_interface.h>
#define GW_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define GW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define GW_POISON(p, n) ((void)(p), (void)(n))
#define GW_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace gw {

void* MapAlignedMemory(size_t len) noexcept {
    if (len > SIZE_MAX - kHugePage)
        return nullptr;
    // One huge page more than needed, cut back to the aligned range.
    void* raw = ::mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto addr = reinterpret_cast<uintptr_t>(raw);
    // Distance to the next boundary: an address of 0x300000 gives 0x100000. It is below kHugePage,
    // so the tail cut off below is never empty.
    const size_t head = HugePageRound(addr) - addr;
    auto* base = static_cast<uint8_t*>(raw) + head;
    if (head > 0)
        ::munmap(raw, head);
    ::munmap(base + len, kHugePage - head);
    return base;
}

void MemoryUnmap(void* p, size_t len) noexcept {
    ::munmap(p, len);
}

void* MapHugeBlock(size_t n, size_t* mapped) {
    const size_t len = HugePageRound(n);
    if (len < n)
        throw std::bad_alloc();
    void* base = MapAlignedMemory(len);
    if (!base)
        throw std::bad_alloc();
    ::madvise(base, len, MADV_HUGEPAGE);  // only a hint: without it, normal pages
    *mapped = len;
    return base;
}

namespace {

constexpr size_t kFirstBlockSlots = 16;

}  // namespace

// A slot must hold the free list's link and keep the strictest ordinary alignment. Where that is
// 16 bytes, a slotSize of 20 becomes 32.
TSlotPool::TSlotPool(size_t slotSize)
    : slotSize_((std::max(slotSize, sizeof(void*)) + alignof(std::max_align_t) - 1) /
                alignof(std::max_align_t) * alignof(std::max_align_t)) {}

TSlotPool::~TSlotPool() {
    for (const TBlock& block : blocks_) {
        GW_UNPOISON(block.data, block.bytes);
        Release(block);
    }
}

void TSlotPool::Release(const TBlock& block) noexcept {
    // Allocate chose by the same limit, and MapHugeBlock only raises bytes, so the test still
    // tells a mapping from a heap block.
    if (block.bytes >= kHugePage)
        MemoryUnmap(block.data, block.bytes);
    else
        ::operator delete(block.data);
}

void* TSlotPool::Allocate() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (free_) {
        void* p = free_;
        GW_UNPOISON(p, slotSize_);
        free_ = *static_cast<void**>(p);
        return p;
    }
    // With 16 slots at first, the blocks hold 16, 16, 32, 64 and so on.
    if (left_ == 0) {
        // Each block holds as many slots as all blocks before it: the pool doubles.
        const size_t count = std::max(kFirstBlockSlots, slots_);
        const size_t bytes = count * slotSize_;
        TBlock block{nullptr, bytes};
        if (bytes >= kHugePage)
            block.data = MapHugeBlock(bytes, &block.bytes);
        else
            block.data = ::operator new(bytes);
        // The destructor frees only what blocks_ lists, so a block that cannot be recorded is
        // released here.
        try {
            blocks_.push_back(block);
        } catch (...) {
            Release(block);
            throw;
        }
        next_ = static_cast<uint8_t*>(block.data);
        left_ = count;
        slots_ += count;
        GW_POISON(next_, bytes);
    }
    void* p = next_;
    GW_UNPOISON(p, slotSize_);
    next_ += slotSize_;
    --left_;
    return p;
}

void TSlotPool::Free(void* p) noexcept {
    if (!p)
        return;
    const std::lock_guard<std::mutex> lock(mutex_);
    *static_cast<void**>(p) = free_;
    free_ = p;
    GW_POISON(static_cast<uint8_t*>(p) + sizeof(void*), slotSize_ - sizeof(void*));
}

}  // namespace gw
