/*
 * Builds an animated PNG by encoding each frame as a PNG of its own and wrapping the compressed
 * data anew. Previews pass through AnimationFrame first; the frames are then checked, drawn one
 * after another on a shared canvas, encoded and split into header and picture data. The first
 * frame supplies the IHDR and keeps its data in IDAT chunks, while later frames go into fdAT
 * chunks. One sequence number runs through the fcTL and fdAT chunks, so their order of writing
 * matters. Unsuitable frames end in a RangeError, encoder output that cannot be split in a
 * FileError.
 */
#include "graphics/AnimatedPng.h"

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/Errors.h"
#include "graphics/PngWriter.h"
#include "graphics/PreviewLayout.h"

namespace gw {

namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
// libpng writes IDAT chunks of the compression buffer's size; frames are split the same way.
constexpr size_t kDataChunk = size_t{1} << 16;

// PNG stores its numbers with the high byte first: 65536 becomes 00 01 00 00.
void PutU32(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

void PutU16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// Needs four bytes from at on, which SplitPng's loop condition ensures. The cast to uint8_t keeps
// bytes from 0x80 up from being sign-extended.
uint32_t GetU32(std::string_view s, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3]));
}

// Appends a chunk: length, type, data and the CRC of type and data.
void PutChunk(std::string& out, std::string_view type, std::string_view data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    // Taken behind the length field, which the CRC does not cover.
    const size_t start = out.size();
    out.append(type);
    out.append(data);
    const uLong crc =
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(out.data() + start),
              static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

// The IHDR data and the joined IDAT data of a PNG file our encoder made.
struct TPngParts {
    std::string header;
    std::string data;
};

// Walks the chunks and copies what it needs, so the parts do not depend on the encoder's bytes.
// Chunks of other types are passed over, and the CRCs are not compared.
TPngParts SplitPng(std::string_view png) {
    if (png.substr(0, kSignature.size()) != kSignature)
        throw FileError("PNG encoding failed: no PNG signature");
    TPngParts parts;
    size_t at = kSignature.size();
    // A chunk takes at least 12 bytes: length, type and CRC of four bytes each.
    while (at + 12 <= png.size()) {
        const uint32_t length = GetU32(png, at);
        const std::string_view type = png.substr(at + 4, 4);
        // Subtracting on the side of the size, which the loop condition keeps from going below
        // zero, avoids a sum with a length read from the data.
        if (length > png.size() - at - 12)
            throw FileError("PNG encoding failed: a chunk runs past the end");
        const std::string_view data = png.substr(at + 8, length);
        if (type == "IHDR")
            parts.header = data;
        else if (type == "IDAT")
            parts.data.append(data);
        at += 12 + length;
    }
    if (parts.header.size() != 13 || parts.data.empty())
        throw FileError("PNG encoding failed: no header or no picture data");
    return parts;
}

}  // namespace

std::string AnimatedPngBytes(const std::vector<TRgbaImage>& frames, int delayMs) {
    if (frames.empty())
        throw RangeError("An animation needs at least one frame");
    if (frames.size() > kMaxAnimationFrames)
        throw RangeError(fmt::format("An animation of {} frames is more than the {} allowed",
                                     frames.size(), kMaxAnimationFrames));
    int width = 0;
    int height = 0;
    for (const TRgbaImage& f : frames)
        if (!f.Empty()) {
            // Width and height are maximised apart, so frames of 10 x 40 and 30 x 20 give a canvas
            // of 30 x 40.
            width = std::max(width, f.width);
            height = std::max(height, f.height);
        }
    if (width == 0 || height == 0)
        throw RangeError("None of the animation's frames has pixels");
    // Multiplied in 64 bits, since the product of two ints could overflow before the comparison.
    if (int64_t{width} * height > kMaxAnimationPixels)
        throw RangeError(fmt::format("An animation of {} x {} pixels is larger than {} pixels",
                                     width, height, kMaxAnimationPixels));
    // The fcTL delay field has 16 bits, counted here in thousandths of a second: -5 becomes 0 and
    // 70000 becomes 65535.
    const auto delay = static_cast<uint16_t>(std::clamp(delayMs, 0, 65535));

    // Every frame is encoded alike (8-bit RGBA) on the whole canvas, so that all of them fit
    // the one IHDR.
    TPngOptions options = TPngOptions::Export();
    options.palette = false;
    options.bufferSize = static_cast<int>(kDataChunk);
    TPngEncoder encoder;
    TRgbaImage canvas(width, height);
    std::string out(kSignature);
    uint32_t sequence = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
        const TRgbaImage& f = frames[k];
        // The canvas is reused, so the last frame's pixels have to go first. An empty frame stays
        // in the sequence as a fully transparent picture.
        canvas.Fill(0);
        if (!f.Empty()) {
            // Frames are centred across and aligned at the top; an odd remainder goes to the
            // right, as with 11 pixels on 30, which leaves 9 and 10.
            const int left = (width - f.width) / 2;
            for (int y = 0; y < f.height; ++y)
                std::copy(f.Row(y), f.Row(y) + f.width, canvas.Row(y) + left);
        }
        const TPngParts parts = SplitPng(encoder.Encode(canvas, options));
        if (k == 0) {
            PutChunk(out, "IHDR", parts.header);
            std::string actl;
            PutU32(actl, static_cast<uint32_t>(frames.size()));
            PutU32(actl, 0);  // loop for ever
            PutChunk(out, "acTL", actl);
        }
        std::string fctl;
        // Three frames of one data chunk each are numbered fcTL 0, fcTL 1, fdAT 2, fcTL 3, fdAT 4;
        // IDAT carries no number.
        PutU32(fctl, sequence++);
        PutU32(fctl, static_cast<uint32_t>(width));
        PutU32(fctl, static_cast<uint32_t>(height));
        PutU32(fctl, 0);
        PutU32(fctl, 0);
        PutU16(fctl, delay);
        PutU16(fctl, 1000);
        fctl.push_back(0);  // dispose: none, the next frame covers the whole canvas
        fctl.push_back(0);  // blend: source, so transparent pixels replace the last frame's
        PutChunk(out, "fcTL", fctl);
        const std::string_view data = parts.data;
        // 150000 bytes are split into 65536, 65536 and 18928. An fdAT chunk is four bytes longer
        // than its piece because of the number in front.
        for (size_t at = 0; at < data.size(); at += kDataChunk) {
            const std::string_view piece = data.substr(at, kDataChunk);
            if (k == 0) {
                PutChunk(out, "IDAT", piece);
            } else {
                std::string fdat;
                fdat.reserve(4 + piece.size());
                PutU32(fdat, sequence++);
                fdat.append(piece);
                PutChunk(out, "fdAT", fdat);
            }
        }
    }
    PutChunk(out, "IEND", {});
    return out;
}

std::string EffectAnimationPng(const std::vector<TRgbaImage>& previews, int delayMs) {
    std::vector<TRgbaImage> frames;
    frames.reserve(std::min(previews.size(), kMaxAnimationFrames));
    // Checked before any preview is converted, as AnimatedPngBytes would notice only after all
    // that work. An empty list passes and fails there.
    if (previews.size() > kMaxAnimationFrames)
        throw RangeError(fmt::format("An animation of {} frames is more than the {} allowed",
                                     previews.size(), kMaxAnimationFrames));
    for (const TRgbaImage& p : previews) {
        // Measured at twice the width and height, before AnimationFrame makes its picture.
        if (int64_t{p.width} * 2 * int64_t{p.height} * 2 > kMaxAnimationPixels)
            throw RangeError(fmt::format("A preview of {} x {} pixels is too large to animate",
                                         p.width, p.height));
        frames.push_back(AnimationFrame(p));
    }
    return AnimatedPngBytes(frames, delayMs);
}

}  // namespace gw
