#include "core/FileImage.h"

#include "core/FileSnapshot.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace gw {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kMapFrom = size_t{4} << 20;

}  // namespace

void TImageRelease::operator()(uint8_t* p) const noexcept {
    if (fileSlot >= 0)
        UnmapFileSnapshot(p, mapped, fileSlot);
    else if (mapped > 0)
        ::munmap(p, mapped);
    else
        delete[] p;
}

TFileImage::Buffer TFileImage::Allocate(size_t n) {
    if (n < kMapFrom)
        return Buffer(new uint8_t[n], TImageRelease{0});  // uninitialised on purpose
    // Map one huge page more than needed and cut it back to a huge-page aligned range.
    const size_t len = (n + kHugePage - 1) & ~(kHugePage - 1);
    void* raw = ::mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    auto* base = static_cast<uint8_t*>(raw);
    const auto addr = reinterpret_cast<uintptr_t>(base);
    const size_t head = ((addr + kHugePage - 1) & ~(kHugePage - 1)) - addr;
    if (head > 0)
        ::munmap(base, head);
    if (kHugePage - head > 0)
        ::munmap(base + head + len, kHugePage - head);
    ::madvise(base + head, len, MADV_HUGEPAGE);  // only a hint: without it, normal pages
    return Buffer(base + head, TImageRelease{len});
}

void TFileImage::SetLength(size_t n) {
    if (n > capacity_) {
        Buffer grown = Allocate(n);
        if (length_ > 0)
            std::memcpy(grown.get(), data_.get(), length_);
        std::memset(grown.get() + length_, 0, n - length_);
        data_ = std::move(grown);
        capacity_ = n;
    } else if (n > length_) {
        std::memset(data_.get() + length_, 0, n - length_);
    }
    length_ = n;
}

uint8_t* TFileImage::PrepareLoad(size_t fileSize) {
    const size_t needed = fileSize + 1;
    if (needed > length_) {
        // Every old byte lies below fileSize and is overwritten by the load: no copy needed.
        if (needed > capacity_) {
            // The old buffer goes first, so that the two are never held at once.
            data_.reset();
            length_ = capacity_ = 0;
            data_ = Allocate(needed);
            capacity_ = needed;
        }
        data_[fileSize] = 0;
        length_ = needed;
    }
    return data_.get();
}

bool TFileImage::MapFile(int fd, size_t fileSize) {
    const size_t needed = fileSize + 1;
    // A small file is read at once; an image longer than the file keeps the bytes behind it,
    // so the file is read into it.
    if (fileSize < kMapFrom || needed < length_)
        return false;
    const TFileSnapshot snapshot = MapFileSnapshot(fd, fileSize, needed);
    if (!snapshot.data)
        return false;
    data_ = Buffer(snapshot.data, TImageRelease{snapshot.length, snapshot.slot});
    length_ = needed;
    capacity_ = snapshot.length;
    return true;
}

}  // namespace gw
