#pragma once
// Typed reads from the container image, as the item and graphics parsers use them. A read that
// lies wholly in the image is done here; anything else (and a 4-byte value ReadInt refuses) goes
// to ReadInt / ReadSingle, which raise the error.
#include <cstdint>
#include <cstring>

#include "core/FileImage.h"
#include "core/Primitives.h"

namespace gw::container {

namespace detail {

inline const uint8_t* At(const TFileImages& files, int64_t pos, int64_t count) {
    const TFileImage& img = files.images[kContainerImage];
    return img.Contains(pos, count) ? img.Data() + pos : nullptr;
}

inline uint32_t Le32(const uint8_t* b) {
    return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t{b[3]} << 24);
}

// The int32 at b as the container holds it (not negative, or -1); false for any other value,
// which ReadInt refuses.
inline bool ContainerInt(const uint8_t* b, int32_t& value) {
    const uint32_t v = Le32(b);
    if ((v & 0x80000000u) != 0 && v != 0xFFFFFFFFu)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace detail

inline int32_t Int(const TFileImages& files, int64_t pos) {
    int32_t v = 0;
    if (const uint8_t* b = detail::At(files, pos, 4); b && detail::ContainerInt(b, v))
        return v;
    return ReadInt(files, 0, 4, pos);
}
inline uint16_t Word(const TFileImages& files, int64_t pos) {
    if (const uint8_t* b = detail::At(files, pos, 2))
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    return static_cast<uint16_t>(ReadInt(files, 0, 2, pos));
}
inline uint8_t Byte(const TFileImages& files, int64_t pos) {
    if (const uint8_t* b = detail::At(files, pos, 1))
        return *b;
    return static_cast<uint8_t>(ReadInt(files, 0, 1, pos));
}
inline float Single(const TFileImages& files, int64_t pos) {
    if (const uint8_t* b = detail::At(files, pos, 4)) {
        const uint32_t v = detail::Le32(b);
        float f;
        std::memcpy(&f, &v, sizeof f);
        return f;
    }
    return ReadSingle(files, 0, pos);
}

// The values of a header of `bytes` bytes at pos, with one check for all of them: where the
// header lies wholly in the image, each value is read straight from it; else each read is checked
// as above, so that the first one outside reports the error. A 4-byte value Int refuses is read
// by Int either way.
class THeader {
  public:
    THeader(const TFileImages& files, int64_t pos, int64_t bytes)
        : files_(files), pos_(pos), b_(detail::At(files, pos, bytes)) {}

    int32_t Int(int64_t offset) const {
        int32_t v = 0;
        if (b_ && detail::ContainerInt(b_ + offset, v))
            return v;
        return container::Int(files_, pos_ + offset);
    }
    uint16_t Word(int64_t offset) const {
        return b_ ? static_cast<uint16_t>(b_[offset] | (b_[offset + 1] << 8))
                  : container::Word(files_, pos_ + offset);
    }
    uint8_t Byte(int64_t offset) const {
        return b_ ? b_[offset] : container::Byte(files_, pos_ + offset);
    }
    float Single(int64_t offset) const {
        if (!b_)
            return container::Single(files_, pos_ + offset);
        const uint32_t v = detail::Le32(b_ + offset);
        float f;
        std::memcpy(&f, &v, sizeof f);
        return f;
    }

  private:
    const TFileImages& files_;
    int64_t pos_;
    const uint8_t* b_;
};

}  // namespace gw::container
