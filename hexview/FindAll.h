#pragma once
// Every occurrence of a text in a loaded file, for the "find all" listings. Large files are
// searched in pieces by several threads; the results come in file order on the calling thread.
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace gw {

// Large data is searched in pieces of this many bytes.
inline constexpr int64_t kFindAllPiece = int64_t{4} << 20;

// Calls hit(p) for every position p where text starts, each at least skip (1 or more) bytes
// behind the previous one, in ascending order; the result is that of searching with FindText
// from 0, then from every hit + skip. progress(done, total) follows with the bytes searched so
// far. Both run on the calling thread and may throw, which ends the search (the helper threads
// are stopped first).
void FindAll(std::span<const uint8_t> data, std::string_view text, int64_t skip,
             const std::function<void(int64_t)>& hit,
             const std::function<void(int64_t, int64_t)>& progress);

}  // namespace gw
