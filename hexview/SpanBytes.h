#pragma once
// Reading a span of bytes (a loaded file) by position as the hex window does: the text search,
// byte for byte and case-sensitive at memchr speed, and the int32 reader.
#include <cstdint>
#include <span>
#include <string_view>

namespace gw {

// The first position p with from <= p < limit where text starts, or -1. A match lies wholly
// inside data; only its start must lie below limit. A search that would read outside data
// (from below 0, or a limit beyond the end of data that the scan reaches without a match)
// throws RangeError, as reading outside a file image does. text must not be empty.
int64_t FindText(std::span<const uint8_t> data, std::string_view text, int64_t from, int64_t limit);

// The little-endian int32 at pos as ReadInt reads it: FF FF FF FF is -1, any other value with
// the top bit set is a RangeError, as is a read outside data.
int32_t ReadInt32(std::span<const uint8_t> data, int64_t pos);

}  // namespace gw
