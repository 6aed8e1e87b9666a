#pragma once
// A whole file held in memory and accessed by absolute byte position.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace gw {

// Frees an image buffer: unmapped when it was mapped, else delete[].
struct TImageRelease {
    size_t mapped = 0;  // 0: allocated with new[]
    int fileSlot = -1;  // 0 or more: a file snapshot
    void operator()(uint8_t* p) const noexcept;
};

class TFileImage {
  public:
    TFileImage() = default;
    TFileImage(const TFileImage&) = delete;
    TFileImage& operator=(const TFileImage&) = delete;
    TFileImage(TFileImage&&) noexcept = default;
    TFileImage& operator=(TFileImage&&) noexcept = default;

    size_t Length() const { return length_; }
    const uint8_t* Data() const { return data_.get(); }
    uint8_t* Data() { return data_.get(); }

    // Sets the length; new bytes are zero, bytes below the new length keep their values.
    void SetLength(size_t n);
    // Grows to at least n bytes and never shrinks.
    void GrowTo(size_t n) {
        if (n > length_)
            SetLength(n);
    }
    bool Contains(int64_t pos, int64_t count) const {
        return pos >= 0 && count >= 0 && static_cast<uint64_t>(pos) <= length_ &&
               static_cast<uint64_t>(count) <= length_ - static_cast<uint64_t>(pos);
    }

    // Makes room for a file of fileSize bytes about to be read to position 0: the image grows
    // to at least fileSize + 1 bytes, bytes beyond the file keep their values (or are zero
    // when new). Returns where the file's bytes go.
    uint8_t* PrepareLoad(size_t fileSize);
    // PrepareLoad and reading the file open as fd in one, without copying: a large file is
    // mapped as a private snapshot (see FileSnapshot.h). False when that is not possible or
    // would lose bytes behind the file; the caller then reads the file.
    bool MapFile(int fd, size_t fileSize);

  private:
    // Buffers of 256 KB and more are mapped fresh, and those of 4 MB and more in huge pages:
    // the first touch of fresh memory decides how long filling them takes, and huge pages cut
    // the faults by 512.
    using Buffer = std::unique_ptr<uint8_t[], TImageRelease>;
    static Buffer Allocate(size_t n);

    // Not a std::vector: growth must not zero-fill memory that a load overwrites at once,
    // since the first touch of fresh pages costs far more than reading the file.
    Buffer data_;
    size_t length_ = 0;
    size_t capacity_ = 0;
};

enum ImageNo : int { kContainerImage = 0, kOutputImage = 1, kSideImage = 2 };

// The three file images and the positions that loading, searching and writing share.
struct TFileImages {
    std::array<TFileImage, 3> images;  // containerImage, outputImage, sideImage
    TFileImage& containerImage() { return images[kContainerImage]; }
    TFileImage& outputImage() { return images[kOutputImage]; }
    TFileImage& sideImage() { return images[kSideImage]; }
    const TFileImage& containerImage() const { return images[kContainerImage]; }
    int32_t activeImage = 0;    // 0: loading fills and searches use containerImage, else sideImage
    int32_t loadedSize = 0;     // size of the file loaded last
    int32_t containerSize = 0;  // size of the container loaded last
    int32_t writePos = 0;       // where the write primitives put the next bytes of outputImage
};

}  // namespace gw
