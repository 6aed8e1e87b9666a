#include "core/HugeBlocks.h"

#include <sys/mman.h>

#include <cstdint>

namespace gw {

void* MapAlignedMemory(size_t len) noexcept {
    // One huge page more than needed, cut back to the aligned range.
    void* raw = ::mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto addr = reinterpret_cast<uintptr_t>(raw);
    const size_t head = ((addr + kHugePage - 1) & ~(kHugePage - 1)) - addr;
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
    const size_t len = (n + kHugePage - 1) & ~(kHugePage - 1);
    if (len < n)
        throw std::bad_alloc();
    void* base = MapAlignedMemory(len);
    if (!base)
        throw std::bad_alloc();
    ::madvise(base, len, MADV_HUGEPAGE);  // only a hint: without it, normal pages
    *mapped = len;
    return base;
}

}  // namespace gw
