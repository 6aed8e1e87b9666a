#include "core/FileImage.h"

#include <algorithm>
#include <cstring>

namespace gw {

void TFileImage::SetLength(size_t n) {
    if (n > capacity_) {
        std::unique_ptr<uint8_t[]> grown(new uint8_t[n]);  // uninitialised on purpose
        if (length_ > 0) std::memcpy(grown.get(), data_.get(), length_);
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
            data_.reset(new uint8_t[needed]);
            capacity_ = needed;
        }
        data_[fileSize] = 0;
        length_ = needed;
    }
    return data_.get();
}

}  // namespace gw
