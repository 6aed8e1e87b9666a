/*
 * Unpacks the run-length data of one block into the planes of a TBlockPixels. DecodeBlockData
 * checks the request, starts the planes empty and picks the Decode instance for the block's
 * coding. The data alternates skip commands, which move the column on or end a row or the block,
 * with run commands, which draw pixels from that column. Rows are stored when a run first reaches
 * them, so readers must take a row at or past storedRows as transparent. Bad data leaves as a
 * RangeError that carries the position, while a skip that is too wide is just logged.
 */
#include "graphics/BlockDecode.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "core/Errors.h"
#include "core/Host.h"

namespace gw {

TBlockCoding CodingOfEncoding(int encoding) {
    switch (encoding) {
        case 1:
        case 2:
            return TBlockCoding::OneByte;
        case 3:
        case 4:
            return TBlockCoding::OneByteAlpha;
        case 0:
        case 6:
        case 7:
            return TBlockCoding::TwoByte;
        case 5:
            return TBlockCoding::TwoByteAlpha;
        case 8:
            return TBlockCoding::Constant;
        default:
            return TBlockCoding::NotDecoded;
    }
}

// Must name the same codes that CodingOfEncoding maps to TwoByte and TwoByteAlpha, since the
// selector has an effect in those two codings alone.
bool IsTwoByteEncoding(int encoding) {
    return encoding == 0 || encoding == 5 || encoding == 6 || encoding == 7;
}

// The planes are emptied together with storedRows, because the cell readers index them for any row
// below that count. clear() keeps the capacity for the next block.
void TBlockPixels::Reset(int w, int h, uint8_t transparentIdx) {
    width = w;
    height = h;
    padding = PaddingOf(w);
    storedRows = 0;
    transparentIndex = transparentIdx;
    index.clear();
    transparent.clear();
    alpha.clear();
}

namespace {

[[noreturn]] void PastEnd(int64_t pos, int64_t count, int64_t length) {
    throw RangeError(fmt::format(
        "Range check error: block data runs past the end of the file (reading {} byte{} at "
        "position {}, file size {})",
        count, count == 1 ? "" : "s", pos, length));
}

[[noreturn]] void RowBeyondHeight(int64_t row, int height, int64_t pos) {
    throw RangeError(
        fmt::format("Range check error: block data reaches row {} of a block {} rows high "
                    "(position {})",
                    row, height, pos));
}

[[noreturn]] void RunPastRow(int64_t x, int n, int64_t y, int width, int padding, int64_t pos) {
    throw RangeError(fmt::format(
        "Range check error: a run of {} pixels at column {} of row {} passes the end of the row "
        "(width {} plus {} padding) (position {})",
        n, x, y, width, padding, pos));
}

// The decode loop, one instance per coding so the coding tests leave the inner loops.
template <TBlockCoding kCoding>
int64_t Decode(const uint8_t* data, int64_t length, int64_t pos, const TDecodeRequest& rq,
               TBlockPixels& px, IHost& host) {
    constexpr bool kAlpha =
        kCoding == TBlockCoding::OneByteAlpha || kCoding == TBlockCoding::TwoByteAlpha;
    constexpr bool kTwoByte =
        kCoding == TBlockCoding::TwoByte || kCoding == TBlockCoding::TwoByteAlpha;
    const int64_t w = px.width;
    const int64_t h = px.height;
    const int pad = px.padding;
    const size_t stride = static_cast<size_t>(px.Stride());
    const uint8_t tIndex = px.transparentIndex;
    const uint8_t black = static_cast<uint8_t>(rq.blackIndex);
    // A pair follows the count byte at pos, so its bytes lie at pos + 1 and pos + 2. Selector 0
    // gives offset 1 and reads pos + 2; selector 1 gives offset 0 and reads pos + 1.
    const int pairOffset = rq.selector == 0 ? 1 : 0;

    int64_t x = 0;
    int64_t y = 0;
    uint8_t a = 255;
    // Padding cells of row y written by a run; the next skip on the row makes them
    // transparent again.
    bool padDirty = false;
    uint8_t* ri = nullptr;
    uint8_t* rt = nullptr;
    uint8_t* ra = nullptr;
    // The row that ri, rt and ra point into; -1 matches no row, so the first run sets them. They
    // must be set again after each resize, which may move the planes.
    int64_t rowOfPointers = -1;

    // The planes grow row by row as runs reach them, so what is allocated is bounded by the
    // data that was read; a row is stored transparent until a run draws into it.
    auto enterRow = [&]() {
        if (y >= h)
            RowBeyondHeight(y, static_cast<int>(h), pos);
        if (y != rowOfPointers) {
            if (y >= px.storedRows) {
                // Rows that were skipped are filled in too. With width 5 and padding 3 the stride
                // is 8, so a first run on row 2 grows the planes to 24 cells, and rows 0 and 1
                // stay transparent.
                const size_t cells = static_cast<size_t>(y + 1) * stride;
                px.index.resize(cells, tIndex);
                px.transparent.resize(cells, 1);
                px.alpha.resize(cells, 0);
                px.storedRows = static_cast<int>(y + 1);
            }
            const size_t base = static_cast<size_t>(y) * stride;
            ri = px.index.data() + base;
            rt = px.transparent.data() + base;
            ra = px.alpha.data() + base;
            rowOfPointers = y;
        }
    };
    // Transparent cells need no writing (the block starts transparent) but the row must exist.
    auto touchRow = [&]() {
        if (y >= h)
            RowBeyondHeight(y, static_cast<int>(h), pos);
    };
    // Runs after an end of row and after a skip. A block with padding therefore has its row
    // checked against the height here, while one without padding finds a row too many at its next
    // skip, run or end.
    auto padRow = [&]() {
        if (pad == 0)
            return;
        touchRow();
        if (padDirty) {
            enterRow();
            std::memset(ri + w, tIndex, static_cast<size_t>(pad));
            std::memset(rt + w, 1, static_cast<size_t>(pad));
            std::memset(ra + w, 0, static_cast<size_t>(pad));
            padDirty = false;
        }
    };

    for (;;) {
        // Skip command.
        if (pos >= length)
            PastEnd(pos, 1, length);
        const uint8_t c = data[pos];
        if (c == 0) {
            ++pos;
        } else if (c == 255) {
            // The end mark closes the last row itself. An end of row after the last row puts y at
            // the height and x at 0, and the end mark that follows is then refused by touchRow.
            if (x < w)
                touchRow();
            ++pos;
            break;
        } else if (c == 254) {
            if (x < w)
                touchRow();
            ++y;
            x = 0;
            padDirty = false;
            ++pos;
            padRow();
            continue;  // the byte after an end of row is again a skip command
        } else {
            // A skip that does not fit leaves x where it is. With width 10 and x at 8, a skip of 5
            // logs an excess of 3, and the next run still starts at column 8.
            if (x + c <= w) {
                touchRow();
                x += c;
            } else {
                host.AddDebugLine(fmt::format("Row {}   Error width {} too wide  ", y, x + c - w));
                if (x <= w - 2)
                    touchRow();
            }
            padRow();
            ++pos;
        }

        // Run command.
        if (pos >= length)
            PastEnd(pos, 1, length);
        int n = data[pos];
        // The count byte holds both values: 0x85 gives alpha 128 and a run of 5, so these runs
        // have at most 63 pixels. In the other codings a stays 255 and a run can have 255 pixels.
        if constexpr (kAlpha) {
            a = static_cast<uint8_t>(n & 0xC0);
            n &= 0x3F;
        }
        if (n > 0) {
            if constexpr (kTwoByte) {
                // Tested for the whole run before a cell is written, also for the pixels that the
                // clipping below drops.
                if (length - (pos + 1) < 2 * int64_t{n})
                    PastEnd(pos + 1, 2 * int64_t{n}, length);
                // Two-byte runs are cut at the width and leave the padding alone, but their bytes
                // are still consumed. With width 10, x at 8 and a run of 5, two pixels are drawn,
                // 10 bytes are passed and x becomes 13.
                const int64_t drawn = std::clamp<int64_t>(w - x, 0, n);
                if (drawn > 0) {
                    enterRow();
                    const uint8_t* src = data + pos + 1 + pairOffset;
                    uint8_t* dst = ri + x;
                    for (int64_t k = 0; k < drawn; ++k)
                        dst[k] = src[2 * k];
                    std::memset(rt + x, 0, static_cast<size_t>(drawn));
                    std::memset(ra + x, a, static_cast<size_t>(drawn));
                }
                pos += 2 * int64_t{n};
            } else {
                enterRow();
                // A one-byte or constant run may go on into the padding: width 5 with padding 3
                // allows x + n up to 8. One cell more would write into the next row or past the
                // planes.
                if (x + n > w + pad)
                    RunPastRow(x, n, y, static_cast<int>(w), pad, pos);
                if constexpr (kCoding == TBlockCoding::Constant) {
                    std::memset(ri + x, black, static_cast<size_t>(n));
                } else {
                    if (length - (pos + 1) < n)
                        PastEnd(pos + 1, n, length);
                    std::memcpy(ri + x, data + pos + 1, static_cast<size_t>(n));
                    pos += n;
                }
                std::memset(rt + x, 0, static_cast<size_t>(n));
                std::memset(ra + x, a, static_cast<size_t>(n));
                if (x + n > w)
                    padDirty = true;
            }
            x += n;
        }
        // Steps over the count byte; the pixel bytes were added inside the run. A count of 0 has
        // no pixel bytes and draws nothing.
        ++pos;
    }
    return pos;
}

}  // namespace

int64_t DecodeBlockData(std::span<const uint8_t> bytes, int64_t pos, const TDecodeRequest& rq,
                        TBlockPixels& px, IHost& host) {
    // A refused block leaves no picture behind, not even the previous block's.
    px.Reset(0, 0, 0);
    if (rq.width < 0 || rq.width > 65535 || rq.height < 0 || rq.height > 65535)
        throw RangeError(fmt::format("Range check error: block size {} x {}", rq.width, rq.height));
    if (rq.transparentIndex < 0 || rq.transparentIndex > 255)
        throw RangeError(
            fmt::format("Range check error: transparent index {}", rq.transparentIndex));
    if (rq.blackIndex < 0 || rq.blackIndex > 255)
        throw RangeError(fmt::format("Range check error: black index {}", rq.blackIndex));
    if (rq.selector != 0 && rq.selector != 1)
        throw RangeError(fmt::format("Range check error: byte selector {}", rq.selector));
    // The product is taken in 64 bits, since 65535 x 65535 does not fit an int. A block of 4096 x
    // 4096 is exactly at the limit and still accepted.
    if (int64_t{rq.width} * rq.height > kMaxBlockPixels)
        throw RangeError(
            fmt::format("Block of {} x {} pixels is too large to decode (at most {} "
                        "pixels)",
                        rq.width, rq.height, kMaxBlockPixels));

    px.Reset(rq.width, rq.height, static_cast<uint8_t>(rq.transparentIndex));
    const TBlockCoding coding = CodingOfEncoding(rq.encoding);
    // Returns before pos is looked at, so an empty or unknown block may have any position.
    if (coding == TBlockCoding::NotDecoded || rq.width == 0 || rq.height == 0)
        return pos;
    const uint8_t* data = bytes.data();
    const auto length = static_cast<int64_t>(bytes.size());
    // The loop tests pos against the upper end alone, so a negative start has to be refused here.
    if (pos < 0)
        PastEnd(pos, 1, length);
    switch (coding) {
        case TBlockCoding::OneByte:
            return Decode<TBlockCoding::OneByte>(data, length, pos, rq, px, host);
        case TBlockCoding::OneByteAlpha:
            return Decode<TBlockCoding::OneByteAlpha>(data, length, pos, rq, px, host);
        case TBlockCoding::TwoByte:
            return Decode<TBlockCoding::TwoByte>(data, length, pos, rq, px, host);
        case TBlockCoding::TwoByteAlpha:
            return Decode<TBlockCoding::TwoByteAlpha>(data, length, pos, rq, px, host);
        case TBlockCoding::Constant:
            return Decode<TBlockCoding::Constant>(data, length, pos, rq, px, host);
        case TBlockCoding::NotDecoded:
            break;
    }
    return pos;
}

}  // namespace gw
