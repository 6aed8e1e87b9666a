#pragma once
// Typed reads from the container image, as the item and graphics parsers use them.
#include <cstdint>

#include "core/FileImage.h"
#include "core/Primitives.h"

namespace gw::container {

inline int32_t Int(const TFileImages& files, int64_t pos) {
    return ReadInt(files, 0, 4, pos);
}
inline uint16_t Word(const TFileImages& files, int64_t pos) {
    return static_cast<uint16_t>(ReadInt(files, 0, 2, pos));
}
inline uint8_t Byte(const TFileImages& files, int64_t pos) {
    return static_cast<uint8_t>(ReadInt(files, 0, 1, pos));
}
inline float Single(const TFileImages& files, int64_t pos) {
    return ReadSingle(files, 0, pos);
}

}  // namespace gw::container
