#pragma once
// Typed reads from the container image, as the item and graphics parsers use them.
#include <cstdint>

#include "core/Primitives.h"

namespace gw::container {

inline int32_t Int(const Workspace& ws, int64_t pos) {
    return ReadInt(ws, 0, 4, pos);
}
inline uint16_t Word(const Workspace& ws, int64_t pos) {
    return static_cast<uint16_t>(ReadInt(ws, 0, 2, pos));
}
inline uint8_t Byte(const Workspace& ws, int64_t pos) {
    return static_cast<uint8_t>(ReadInt(ws, 0, 1, pos));
}
inline float Single(const Workspace& ws, int64_t pos) {
    return ReadSingle(ws, 0, pos);
}

}  // namespace gw::container
