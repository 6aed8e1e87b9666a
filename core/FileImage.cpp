#include "core/FileImage.h"

#include "core/FileSnapshot.h"
#include "core/HugeBlocks.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace gw {

namespace {

constexpr size_t kMapFrom = size_t{4} << 20;
// From this size on, a buffer is mapped fresh from the system: it comes zero, and an image
// (such as the 400 000 bytes of the output image) costs nothing until its pages are written.
constexpr size_t kFreshFrom = size_t{256} << 10;

}  // namespace

void TImageRelease::operator()(uint8_t* p) const noexcept {
    if (fileSlot >= 0)
        UnmapFileSnapshot(p, mapped, fileSlot);
    else if (mapped > 0)
        MemoryUnmap(p, mapped);
    else
        delete[] p;
}

TFileImage::Buffer TFileImage::Allocate(size_t n) {
    if (n < kFreshFrom)
        return Buffer(new uint8_t[n], TImageRelease{0});  // uninitialised on purpose
    size_t mapped = 0;
    uint8_t* p = nullptr;
    if (n >= kMapFrom) {
        p = static_cast<uint8_t*>(MapHugeBlock(n, &mapped));
    } else {
        const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        mapped = (n + page - 1) / page * page;
        p = static_cast<uint8_t*>(MapAlignedMemory(mapped));
        if (!p)
            throw std::bad_alloc();
    }
    return Buffer(p, TImageRelease{mapped});
}

void TFileImage::SetLength(size_t n) {
    if (n > capacity_) {
        Buffer grown = Allocate(n);
        if (length_ > 0)
            std::memcpy(grown.get(), data_.get(), length_);
        // Freshly mapped memory is zero already, and its pages stay untouched until used.
        if (grown.get_deleter().mapped == 0)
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
