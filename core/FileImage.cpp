#include "core/FileImage.h"

#include "core/FileSnapshot.h"
#include "core/HugeBlocks.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace gw {

namespace {

constexpr size_t kMapFrom = size_t{4} << 20;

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
    if (n < kMapFrom)
        return Buffer(new uint8_t[n], TImageRelease{0});  // uninitialised on purpose
    size_t mapped = 0;
    auto* p = static_cast<uint8_t*>(MapHugeBlock(n, &mapped));
    return Buffer(p, TImageRelease{mapped});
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
