#include "graphics/PngWriter.h"

#include <libdeflate.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/Errors.h"
#include "core/Text.h"

namespace gw {

TPngOptions TPngOptions::Export() {
    TPngOptions o;
    o.bufferSize = 1 << 16;
    o.palette = true;
    o.deflateLevel = 1;
    return o;
}

TPngOptions TPngOptions::ExportIndexed() {
    return Export();
}

namespace {

// The memory libpng and zlib ask for during one encode, handed out from blocks that stay
// from one picture to the next. Nothing is freed one by one: Reset makes all of it free again
// at the start of the next picture. Without this every picture would create and destroy some
// 300 KB of writer state, which the C library gives back to the system and faults in anew.
class TArena {
  public:
    ~TArena() {
        for (auto& b : blocks_)
            std::free(b.data);
    }
    void Reset() {
        block_ = 0;
        used_ = 0;
    }
    void* Allocate(size_t n) {
        n = (n + 15) & ~size_t{15};
        while (block_ < blocks_.size()) {
            TBlock& b = blocks_[block_];
            if (b.size - used_ >= n) {
                void* p = b.data + used_;
                used_ += n;
                return p;
            }
            ++block_;
            used_ = 0;
        }
        const size_t size = std::max(n, kBlockSize);
        auto* data = static_cast<unsigned char*>(std::malloc(size));
        if (!data)
            return nullptr;
        try {
            blocks_.push_back({data, size});
        } catch (const std::bad_alloc&) {
            std::free(data);
            return nullptr;
        }
        block_ = blocks_.size() - 1;
        used_ = n;
        return data;
    }

  private:
    static constexpr size_t kBlockSize = 512 * 1024;
    struct TBlock {
        unsigned char* data;
        size_t size;
    };
    std::vector<TBlock> blocks_;
    size_t block_ = 0;
    size_t used_ = 0;
};

// first[key] = the position where the key first appears in the n keys, for every key that
// does; the others stay as they are.
void FirstPositions(const uint8_t* keys, size_t n, std::array<size_t, 256>& first) {
    // From the back, so that the first position is the one that stays.
#pragma GCC unroll 8
    for (size_t i = n; i > 0; --i)
        first[keys[i - 1]] = i - 1;
}

// to[i] = table[from[i]] for n bytes. GCC would assemble vectors from single bytes here, which
// takes more instructions than the plain loop.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void MapBytes(const uint8_t* from, size_t n, const std::array<uint8_t, 256>& table, uint8_t* to) {
#pragma GCC unroll 8
    for (size_t i = 0; i < n; ++i)
        to[i] = table[from[i]];
}

// The distinct colours of a picture, up to 256, in an open-addressed table. A slot holds the
// colour in its low half and its index + 1 in its high half (0: empty), so that a pixel whose
// colour is known costs one multiplication, one load and one comparison.
class TColourSet {
  public:
    static constexpr int kMax = 256;

    // The colours of the image in the order they first appear, and each pixel's index among
    // them into `indices` (one byte per pixel); false when there are more than kMax.
    bool Index(const TRgbaImage& image, uint8_t* indices) {
        slots_.fill(0);
        count_ = 0;
        // Sprites hold long runs of one colour (transparent stretches above all): a pixel like
        // the one before it takes that one's index without a look into the table.
        TRgba last = 0;
        int lastIndex = -1;
        for (const TRgba c : image.pixels) {
            if (c != last || lastIndex < 0) {
                const uint64_t slot = slots_[Hash(c)];
                if (static_cast<uint32_t>(slot) == c && slot >> 32)
                    lastIndex = static_cast<int>(slot >> 32) - 1;
                else if ((lastIndex = Add(c)) < 0)
                    return false;
                last = c;
            }
            *indices++ = static_cast<uint8_t>(lastIndex);
        }
        return true;
    }
    // The same for a keyed picture, whose at most 256 keys give at most 256 colours: each key's
    // colour is looked up once, in the order the keys first appear, and the pixels then take
    // their key's index from a table.
    void IndexKeys(const TKeyedImage& image, uint8_t* indices) {
        slots_.fill(0);
        count_ = 0;
        const uint8_t* keys = image.keys.data();
        const size_t n = image.keys.size();
        constexpr size_t kAbsent = SIZE_MAX;
        std::array<size_t, 256> first;
        first.fill(kAbsent);
        FirstPositions(keys, n, first);
        std::array<uint8_t, 256> present;
        int kinds = 0;
        for (int k = 0; k < 256; ++k)
            if (first[static_cast<size_t>(k)] != kAbsent)
                present[static_cast<size_t>(kinds++)] = static_cast<uint8_t>(k);
        std::sort(present.begin(), present.begin() + kinds,
                  [&first](uint8_t a, uint8_t b) { return first[a] < first[b]; });
        std::array<uint8_t, 256> indexOfKey{};
        for (int k = 0; k < kinds; ++k) {
            const uint8_t key = present[static_cast<size_t>(k)];
            // At most 256 keys: Add always finds a place.
            indexOfKey[key] = static_cast<uint8_t>(Add(image.colours[key]));
        }
        MapBytes(keys, n, indexOfKey, indices);
    }
    int Count() const { return count_; }
    TRgba Colour(int i) const { return colours_[static_cast<size_t>(i)]; }

  private:
    static constexpr uint32_t kSlots = 1024;
    static constexpr uint32_t kMask = kSlots - 1;
    static uint32_t Hash(TRgba c) { return (c * 0x9E3779B1u) >> 22; }

    // The colour's index, added when new; -1 when it would be one too many.
    int Add(TRgba c) {
        for (uint32_t s = Hash(c);; s = (s + 1) & kMask) {
            const uint64_t slot = slots_[s];
            if (slot >> 32 == 0) {
                if (count_ == kMax)
                    return -1;
                colours_[static_cast<size_t>(count_)] = c;
                slots_[s] = uint64_t(count_ + 1) << 32 | c;
                return count_++;
            }
            if (static_cast<uint32_t>(slot) == c)
                return static_cast<int>(slot >> 32) - 1;
        }
    }

    std::array<uint64_t, kSlots> slots_{};
    std::array<TRgba, kMax> colours_{};
    int count_ = 0;
};

// What the encode frame writes: the header fields and, for a palette picture, its entries.
struct THeader {
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    int paletteSize = 0;
    int transparentEntries = 0;  // the palette's first entries not fully opaque
    png_color palette[256] = {};
    png_byte alpha[256] = {};
};

}  // namespace

// Memory an encoder keeps from one picture to the next at most for each of its planes.
constexpr size_t kKeepBytes = size_t{4} << 20;

namespace {
struct TCompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
}  // namespace

struct TPngEncoder::TState {
    THeader header;
    TArena arena;
    TColourSet colours;
    std::string out;
    std::vector<png_bytep> rows;
    std::vector<uint8_t> indices;
    // With a libdeflate level: the rows as the IDAT data holds them, and that data compressed,
    // of which the first `deflatedSize` bytes are this picture's (0: libpng compresses).
    std::vector<uint8_t> stream;
    std::vector<uint8_t> deflated;
    size_t deflatedSize = 0;
    std::unique_ptr<libdeflate_compressor, TCompressorFree> compressor;
    int compressorLevel = -1;
    char message[256] = {};
};

namespace {

// libpng's callbacks leave with longjmp, which must not skip any C++ destructor: they touch
// plain data only.
void OnPngError(png_structp png, png_const_charp text) {
    auto* st = static_cast<TPngEncoder::TState*>(png_get_error_ptr(png));
    std::strncpy(st->message, text ? text : "unknown error", sizeof st->message - 1);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

png_voidp OnPngMalloc(png_structp png, png_alloc_size_t size) {
    auto* st = static_cast<TPngEncoder::TState*>(png_get_mem_ptr(png));
    return st->arena.Allocate(size);
}

void OnPngFree(png_structp, png_voidp) {}

void OnPngWrite(png_structp png, png_bytep data, size_t length) {
    auto* st = static_cast<TPngEncoder::TState*>(png_get_io_ptr(png));
    bool ok = true;
    try {
        st->out.append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // Outside the try block, so the longjmp of png_error leaves no C++ frame half-unwound.
    if (!ok)
        png_error(png, "out of memory");
}

void OnPngFlush(png_structp) {}

// Bytes per IDAT chunk where the options do not say: libpng's own default.
constexpr size_t kIdatBytes = 8192;

// n bytes of v, which grows to hold them and keeps its memory for the next picture.
uint8_t* Room(std::vector<uint8_t>& v, size_t n) {
    if (v.size() < n)
        v.resize(n);
    return v.data();
}

// Packs a row of one index per byte into bitDepth (1, 2 or 4) bits per pixel, the first pixel
// in the high bits. Only an index's low bitDepth bits count.
void PackRow(const uint8_t* row, size_t width, int bitDepth, uint8_t* out) {
    const int perByte = 8 / bitDepth;
    const auto mask = static_cast<uint8_t>((1u << bitDepth) - 1);
    for (size_t x = 0; x < width; x += static_cast<size_t>(perByte)) {
        unsigned byte = 0;
        for (int k = 0; k < perByte; ++k) {
            const size_t at = x + static_cast<size_t>(k);
            byte = byte << bitDepth | (at < width ? row[at] & mask : 0u);
        }
        *out++ = static_cast<uint8_t>(byte);
    }
}

// Whether libdeflate compresses this picture's data: where the options ask for it and the
// rows' bytes are the file's (an RGBA pixel is R G B A in memory only on little-endian
// machines).
bool DeflatesWhole(const THeader& h, const TPngOptions& o) {
    return o.deflateLevel != TPngOptions::kKeep &&
           (h.colourType != PNG_COLOR_TYPE_RGB_ALPHA || std::endian::native == std::endian::little);
}

// The picture's IDAT data into st.deflated: every row with filter byte 0 in front, its
// indices packed to the bit depth, compressed in one call. Throws bad_alloc.
void DeflateRows(TPngEncoder::TState& st, const THeader& h, int level) {
    const int channels = h.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 1;
    const auto width = static_cast<size_t>(h.width);
    const size_t rowBytes = (width * static_cast<size_t>(channels * h.bitDepth) + 7) / 8;
    const size_t total = static_cast<size_t>(h.height) * (rowBytes + 1);
    uint8_t* out = Room(st.stream, total);
    for (const png_bytep row : st.rows) {
        *out++ = 0;
        if (h.bitDepth == 8)
            std::memcpy(out, row, rowBytes);
        else
            PackRow(row, width, h.bitDepth, out);
        out += rowBytes;
    }
    level = std::clamp(level, 0, 12);
    if (!st.compressor || st.compressorLevel != level) {
        st.compressor.reset(libdeflate_alloc_compressor(level));
        st.compressorLevel = level;
        if (!st.compressor)
            throw std::bad_alloc();
    }
    const size_t bound = libdeflate_zlib_compress_bound(st.compressor.get(), total);
    st.deflatedSize = libdeflate_zlib_compress(st.compressor.get(), st.stream.data(), total,
                                               Room(st.deflated, bound), bound);
    // The bound always holds the data.
    if (st.deflatedSize == 0)
        throw FileError("PNG encoding failed: the compressed pixel data did not fit its bound");
}

// Every libpng call lives in this frame, which holds no object with a destructor: a longjmp
// back to its setjmp is safe. Returns false with st->message set on failure. The arena gives
// every allocation, so nothing needs destroying on either way out.
bool EncodeRaw(TPngEncoder::TState* st, const THeader* h, const TPngOptions* o, png_bytep* rows) {
    st->arena.Reset();
    png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, st, OnPngError, OnPngWarning,
                                                st, OnPngMalloc, OnPngFree);
    if (!png) {
        std::strcpy(st->message, "cannot create the PNG writer");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        std::strcpy(st->message, "cannot create the PNG writer");
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, st, OnPngWrite, OnPngFlush);
    if (o->compressionLevel != TPngOptions::kKeep)
        png_set_compression_level(png, o->compressionLevel);
    if (o->strategy != TPngOptions::kKeep)
        png_set_compression_strategy(png, o->strategy);
    if (o->filters != TPngOptions::kKeep)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, o->filters);
    if (o->bufferSize != TPngOptions::kKeep)
        png_set_compression_buffer_size(png, static_cast<size_t>(o->bufferSize));
    png_set_IHDR(png, info, static_cast<png_uint_32>(h->width), static_cast<png_uint_32>(h->height),
                 h->bitDepth, h->colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    if (h->colourType == PNG_COLOR_TYPE_PALETTE) {
        // Every index the callers give is below the palette's size, so libpng's scan of each
        // row for one beyond it is left out.
        png_set_check_for_invalid_index(png, 0);
        png_set_PLTE(png, info, h->palette, h->paletteSize);
        if (h->transparentEntries > 0)
            png_set_tRNS(png, info, h->alpha, h->transparentEntries, nullptr);
    }
    png_write_info(png, info);
    if (st->deflatedSize > 0) {
        const size_t chunk = o->bufferSize > 0 ? static_cast<size_t>(o->bufferSize) : kIdatBytes;
        const png_byte* data = st->deflated.data();
        for (size_t at = 0; at < st->deflatedSize; at += chunk)
            png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), data + at,
                            std::min(chunk, st->deflatedSize - at));
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
        return true;
    }
    if (h->colourType == PNG_COLOR_TYPE_PALETTE) {
        if (h->bitDepth < 8)
            png_set_packing(png);  // one index per byte in, bitDepth bits per pixel out
    } else if constexpr (std::endian::native == std::endian::big) {
        // A pixel word is A B G R in memory there.
        png_set_swap_alpha(png);
        png_set_bgr(png);
    }
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// The palette of the indexed colours: those not fully opaque first, so that the tRNS chunk
// holds only them, the indices renumbered to match.
void MakePalette(TPngEncoder::TState& st, THeader& h) {
    const TColourSet& set = st.colours;
    const int n = set.Count();
    std::array<uint8_t, TColourSet::kMax> to{};
    int next = 0;
    for (int i = 0; i < n; ++i)
        if (AlphaOf(set.Colour(i)) != 255)
            to[static_cast<size_t>(i)] = static_cast<uint8_t>(next++);
    h.transparentEntries = next;
    bool moved = false;
    for (int i = 0; i < n; ++i)
        if (AlphaOf(set.Colour(i)) == 255) {
            moved |= next != i;
            to[static_cast<size_t>(i)] = static_cast<uint8_t>(next++);
        }
    if (moved)
        for (uint8_t& v : st.indices)
            v = to[v];
    h.colourType = PNG_COLOR_TYPE_PALETTE;
    h.paletteSize = n;
    h.bitDepth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
    for (int i = 0; i < n; ++i) {
        const TRgba c = set.Colour(i);
        const size_t k = to[static_cast<size_t>(i)];
        h.palette[k] = {RedOf(c), GreenOf(c), BlueOf(c)};
        h.alpha[k] = AlphaOf(c);
    }
}

}  // namespace

namespace {

// The planes of a huge picture are not kept for the next one.
void Release(TPngEncoder::TState& st) {
    for (std::vector<uint8_t>* v : {&st.indices, &st.stream, &st.deflated})
        if (v->capacity() > kKeepBytes)
            std::vector<uint8_t>().swap(*v);
}

// The file of st.header's picture with the rows st.rows points to.
const std::string& WriteRows(TPngEncoder::TState& st, const TPngOptions& options) {
    st.out.clear();
    st.message[0] = 0;
    st.deflatedSize = 0;
    try {
        if (DeflatesWhole(st.header, options))
            DeflateRows(st, st.header, options.deflateLevel);
    } catch (...) {
        Release(st);
        throw;
    }
    const bool ok = EncodeRaw(&st, &st.header, &options, st.rows.data());
    Release(st);
    if (!ok)
        throw FileError(std::string("PNG encoding failed: ") + st.message);
    return st.out;
}

// Ends an encode whose pixels are st.indices into the colours of st.colours: the palette, the
// rows, the file.
const std::string& EncodeColourIndices(TPngEncoder::TState& st, const TPngOptions& options) {
    THeader* h = &st.header;
    MakePalette(st, *h);
    const auto w = static_cast<size_t>(h->width);
    st.rows.resize(static_cast<size_t>(h->height));
    for (size_t y = 0; y < st.rows.size(); ++y)
        st.rows[y] = st.indices.data() + y * w;
    return WriteRows(st, options);
}

}  // namespace

TPngEncoder::TPngEncoder() : state_(std::make_unique<TState>()) {}
TPngEncoder::~TPngEncoder() = default;

const std::string& TPngEncoder::Encode(const TRgbaImage& image, const TPngOptions& options) {
    if (image.Empty())
        throw RangeError("A picture of " + std::to_string(image.width) + " x " +
                         std::to_string(image.height) + " pixels cannot be written as PNG");
    TState& st = *state_;
    THeader* h = &st.header;
    *h = THeader{};
    h->width = image.width;
    h->height = image.height;
    if (options.palette) {
        st.indices.resize(image.pixels.size());
        if (st.colours.Index(image, st.indices.data()))
            return EncodeColourIndices(st, options);
    }
    st.rows.resize(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        st.rows[static_cast<size_t>(y)] =
            reinterpret_cast<png_bytep>(const_cast<TRgba*>(image.Row(y)));
    return WriteRows(st, options);
}

namespace {

void CheckSize(int width, int height, size_t cells) {
    if (width <= 0 || height <= 0)
        throw RangeError("A picture of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels cannot be written as PNG");
    if (cells != static_cast<size_t>(width) * static_cast<size_t>(height))
        throw RangeError("A picture's pixel plane does not match its size");
}

}  // namespace

const std::string& TPngEncoder::EncodeKeyed(const TKeyedImage& image, const TPngOptions& options) {
    CheckSize(image.width, image.height, image.keys.size());
    // Without a palette the file holds the RGBA pixels themselves.
    if (!options.palette)
        return Encode(image.Rgba(), options);
    TState& st = *state_;
    THeader* h = &st.header;
    *h = THeader{};
    h->width = image.width;
    h->height = image.height;
    st.indices.resize(image.keys.size());
    st.colours.IndexKeys(image, st.indices.data());
    return EncodeColourIndices(st, options);
}

const std::string& TPngEncoder::EncodeIndexed(const TIndexedImage& image,
                                              const TPngOptions& options) {
    CheckSize(image.width, image.height, image.index.size());
    TState& st = *state_;
    THeader* h = &st.header;
    *h = THeader{};
    h->width = image.width;
    h->height = image.height;
    h->colourType = PNG_COLOR_TYPE_PALETTE;
    h->bitDepth = 8;
    h->paletteSize = 256;
    for (size_t k = 0; k < 256; ++k) {
        const TRgba c = image.palette[k];
        h->palette[k] = {RedOf(c), GreenOf(c), BlueOf(c)};
        h->alpha[k] = 255;
    }
    if (image.transparentIndex >= 0 && image.transparentIndex <= 255) {
        h->alpha[image.transparentIndex] = 0;
        h->transparentEntries = image.transparentIndex + 1;
    }
    const auto w = static_cast<size_t>(image.width);
    st.rows.resize(static_cast<size_t>(image.height));
    for (size_t y = 0; y < st.rows.size(); ++y)
        st.rows[y] = const_cast<png_bytep>(image.index.data() + y * w);
    return WriteRows(st, options);
}

const std::string& TPngEncoder::EncodeGrey(int width, int height, const std::vector<uint8_t>& plane,
                                           const TPngOptions& options) {
    CheckSize(width, height, plane.size());
    TState& st = *state_;
    THeader* h = &st.header;
    *h = THeader{};
    h->width = width;
    h->height = height;
    h->colourType = PNG_COLOR_TYPE_GRAY;
    h->bitDepth = 8;
    const auto w = static_cast<size_t>(width);
    st.rows.resize(static_cast<size_t>(height));
    for (size_t y = 0; y < st.rows.size(); ++y)
        st.rows[y] = const_cast<png_bytep>(plane.data() + y * w);
    return WriteRows(st, options);
}

std::string EncodeIndexedPng(const TIndexedImage& image, const TPngOptions& options) {
    thread_local TPngEncoder encoder;
    return encoder.EncodeIndexed(image, options);
}

std::string EncodeKeyedPng(const TKeyedImage& image, const TPngOptions& options) {
    thread_local TPngEncoder encoder;
    return encoder.EncodeKeyed(image, options);
}

std::string EncodeAlphaPng(const TIndexedImage& image, const TPngOptions& options) {
    thread_local TPngEncoder encoder;
    return encoder.EncodeGrey(image.width, image.height, image.alpha, options);
}

std::filesystem::path AlphaPictureName(const std::filesystem::path& path) {
    std::filesystem::path out = path;
    out.replace_filename(
        PathFromUtf8(PathToUtf8(path.stem()) + "_alpha" + PathToUtf8(path.extension())));
    return out;
}

std::string EncodePng(const TRgbaImage& image, const TPngOptions& options) {
    thread_local TPngEncoder encoder;
    return encoder.Encode(image, options);
}

void WritePng(const std::filesystem::path& path, const TRgbaImage& image,
              const TPngOptions& options) {
    const std::string bytes = EncodePng(image, options);
    WriteFileAtomically(path, bytes);
}

}  // namespace gw
