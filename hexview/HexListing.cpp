/*
 * Turns raw bytes into hex dump text by table lookup. ShowHexDump formats whole lines into one
 * buffer and hands it to the sink in blocks, while AppendHexPairs and AppendHexChars check the
 * range first and then extend a caller's string. Both paths share the two Put routines, which
 * check nothing themselves and rely on the caller for valid source bytes and enough room.
 */
#include "hexview/HexListing.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "core/Errors.h"

namespace gw {

namespace {

// "XX " and one spare byte per byte value, so that a pair is stored with one 4-byte copy.
struct TTables {
    std::array<std::array<char, 4>, 256> pair{};
    std::array<char, 256> shown{};
    TTables() {
        const char* digits = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            pair[b] = {digits[b >> 4], digits[b & 15], ' ', ' '};
            shown[b] = b >= 32 && b <= 127 ? static_cast<char>(b) : '.';
        }
    }
};

// Built on the first call and only read afterwards; the language makes that first call
// thread-safe.
const TTables& Tables() {
    static const TTables tables;
    return tables;
}

void CheckInside(std::span<const uint8_t> data, int64_t at, int64_t count) {
    if (count <= 0)
        return;
    const auto size = static_cast<int64_t>(data.size());
    // Comparing count with size - at avoids the overflow at + count could have. With size 10, at 8
    // and count 3, 3 > 2 throws.
    if (at < 0 || at > size || count > size - at)
        throw RangeError("Range check error: reading " + std::to_string(count) +
                         " byte(s) at position " + std::to_string(at) + " outside the data (" +
                         std::to_string(size) + " bytes)");
}

// Writes the pairs of count bytes to out, which has room for 3 * count + 1 chars.
char* PutPairs(char* out, const uint8_t* src, int64_t count, const TTables& t) {
    // Each copy writes 4 chars but advances 3, so the next pair overwrites the spare one. The last
    // copy spills one char past the returned end, hence the + 1 in the room needed.
    for (int64_t k = 0; k < count; ++k) {
        std::memcpy(out, t.pair[src[k]].data(), 4);
        out += 3;
    }
    return out;
}

char* PutShown(char* out, const uint8_t* src, int64_t count, const TTables& t) {
    for (int64_t k = 0; k < count; ++k)
        out[k] = t.shown[src[k]];
    return out + count;
}

char* PutPosition(char* out, int64_t s) {
    // The fast path below holds 32 bits only; larger positions take as many digits as they need. A
    // negative s must not get here, which ShowHexDump ensures.
    if (s > 0xFFFFFFFFLL)
        return fmt::format_to(out, "{:08X}", s);
    const auto v = static_cast<uint32_t>(s);
    const char* digits = "0123456789ABCDEF";
    for (int k = 7; k >= 0; --k)
        out[7 - k] = digits[(v >> (4 * k)) & 15];
    return out + 8;
}

constexpr size_t kBlock = size_t{1} << 20;

}  // namespace

void ShowHexDump(std::span<const uint8_t> data, const THexDumpParams& params, TLineSink& ListMemo) {
    const TTables& t = Tables();
    const auto size = static_cast<int64_t>(data.size());
    const int64_t length = params.hexLineLength;
    const int64_t perLine = length + params.padding;  // bytes a line holds
    const int64_t first = int64_t{params.hexStart} + params.padding;
    // The longest line: a position of up to 16 digits, ": ", the bytes twice, two blanks, LF.
    const int64_t maxBytes = std::clamp<int64_t>(perLine, 0, size);
    const size_t maxLine = static_cast<size_t>(16 + 2 + 4 * maxBytes + 2 + 1 + 1);
    int64_t total = params.hexLineCount;
    // An upper estimate for Progress only; the loop finds the real end itself. Size 100, length 32
    // and first 0 give 100 / 32 + 1 = 4 lines, at 0, 32, 64 and 96. The length test also prevents
    // a division by zero.
    if (length > 0 && first < size)
        total = std::min(total, (size - first) / length + 1);

    // A flush follows once kBlock is reached, so a new line always starts below kBlock and the
    // extra maxLine chars hold it.
    std::string buffer(kBlock + maxLine, '\0');
    char* const begin = buffer.data();
    char* out = begin;
    auto flush = [&] {
        if (out != begin)
            ListMemo.AddLines(std::string_view(begin, static_cast<size_t>(out - begin)));
        out = begin;
    };
    for (int64_t i = 0; i < params.hexLineCount; ++i) {
        const int64_t s = i * length + first;
        // A negative line length walks backwards and can get here after good lines: length -32
        // from 32 gives 32, 0, then -32. The flush delivers those lines before the throw.
        if (s < 0) {
            flush();
            throw RangeError("Range check error: line position " + std::to_string(s) +
                             " lies in front of the data");
        }
        const int64_t count = std::max<int64_t>(std::min(perLine, size - s), 0);
        // The end of the data is reached when the line's range passes it, or starts behind it.
        const bool endReached = s >= size || perLine > size - s;
        // With nothing to read, src stays at the start of data, as an offset of s could form a
        // pointer beyond it.
        const uint8_t* src = data.data() + (count > 0 ? s : 0);
        out = PutPosition(out, s);
        *out++ = ':';
        *out++ = ' ';
        out = PutPairs(out, src, count, t);
        *out++ = ' ';
        *out++ = ' ';
        out = PutShown(out, src, count, t);
        *out++ = '\n';
        if (endReached)
            break;
        if (static_cast<size_t>(out - begin) >= kBlock) {
            flush();
            ListMemo.Progress(i + 1, total);
        }
    }
    flush();
}

int32_t HexStartFromText(std::string_view text) {
    if (text.empty())
        return 0;
    // from_chars takes a minus sign but no plus sign.
    const bool plus = text.front() == '+';
    const std::string_view digits = plus ? text.substr(1) : text;
    int32_t value = 0;
    const char* last = digits.data() + digits.size();
    const auto [end, ec] = std::from_chars(digits.data(), last, value);
    // "+-5" would otherwise pass as -5 once the plus is cut off. A lone "+" fails as empty, "12x"
    // because end stops before last, and 2147483648 through ec.
    const bool ok =
        !digits.empty() && !(plus && digits.front() == '-') && ec == std::errc() && end == last;
    if (!ok)
        throw ConversionError("\"" + std::string(text) + "\" is an invalid integer");
    return value;
}

void AppendHexPairs(std::string& line, std::span<const uint8_t> data, int64_t at, int64_t count) {
    CheckInside(data, at, count);
    if (count <= 0)
        return;
    const size_t old = line.size();
    // The extra char takes the spill of the last pair; the second resize drops it again. The check
    // above comes first so that line is unchanged when it throws.
    line.resize(old + 3 * static_cast<size_t>(count) + 1);
    char* end = PutPairs(line.data() + old, data.data() + at, count, Tables());
    line.resize(static_cast<size_t>(end - line.data()));
}

void AppendHexChars(std::string& line, std::span<const uint8_t> data, int64_t at, int64_t count) {
    CheckInside(data, at, count);
    if (count <= 0)
        return;
    const size_t old = line.size();
    line.resize(old + static_cast<size_t>(count));
    PutShown(line.data() + old, data.data() + at, count, Tables());
}

}  // namespace gw
