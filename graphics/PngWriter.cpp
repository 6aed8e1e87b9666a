#include "graphics/PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "core/Errors.h"
#include "core/Text.h"

namespace gw {

TPngOptions TPngOptions::Export() {
    TPngOptions o;
    o.compressionLevel = 2;
    o.strategy = Z_DEFAULT_STRATEGY;
    o.filters = PNG_FILTER_NONE;
    o.bufferSize = 1 << 16;
    return o;
}

namespace {

// Shared by libpng's callbacks and the encode frame. Plain data only: libpng leaves its
// callbacks with longjmp, which must not skip any C++ destructor.
struct TPngSink {
    std::string* out = nullptr;
    char message[256] = {};
};

void OnPngError(png_structp png, png_const_charp text) {
    auto* sink = static_cast<TPngSink*>(png_get_error_ptr(png));
    std::strncpy(sink->message, text ? text : "unknown error", sizeof sink->message - 1);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, size_t length) {
    auto* sink = static_cast<TPngSink*>(png_get_io_ptr(png));
    bool ok = true;
    try {
        sink->out->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // Outside the try block, so the longjmp of png_error leaves no C++ frame half-unwound.
    if (!ok)
        png_error(png, "out of memory");
}

void OnPngFlush(png_structp) {}

// Every libpng call lives in this frame, which holds no object with a destructor: a longjmp
// back to its setjmp is safe. Returns false with sink->message set on failure.
bool EncodeRaw(TPngSink* sink, const TRgbaImage* image, const TPngOptions* o, png_bytep* rows) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, OnPngError, OnPngWarning);
    if (!png) {
        std::strcpy(sink->message, "cannot create the PNG writer");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::strcpy(sink->message, "cannot create the PNG writer");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, OnPngWrite, OnPngFlush);
    if (o->compressionLevel != TPngOptions::kKeep)
        png_set_compression_level(png, o->compressionLevel);
    if (o->strategy != TPngOptions::kKeep)
        png_set_compression_strategy(png, o->strategy);
    if (o->filters != TPngOptions::kKeep)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, o->filters);
    if (o->bufferSize != TPngOptions::kKeep)
        png_set_compression_buffer_size(png, static_cast<size_t>(o->bufferSize));
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width),
                 static_cast<png_uint_32>(image->height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    if constexpr (std::endian::native == std::endian::big) {
        // A pixel word is A B G R in memory there.
        png_set_swap_alpha(png);
        png_set_bgr(png);
    }
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string EncodePng(const TRgbaImage& image, const TPngOptions& options) {
    if (image.Empty())
        throw RangeError("A picture of " + std::to_string(image.width) + " x " +
                         std::to_string(image.height) + " pixels cannot be written as PNG");
    std::string out;
    out.reserve(static_cast<size_t>(image.width) * image.height / 4 + 1024);
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<size_t>(y)] =
            reinterpret_cast<png_bytep>(const_cast<TRgba*>(image.Row(y)));
    TPngSink sink;
    sink.out = &out;
    if (!EncodeRaw(&sink, &image, &options, rows.data()))
        throw FileError(std::string("PNG encoding failed: ") + sink.message);
    return out;
}

void WritePng(const std::filesystem::path& path, const TRgbaImage& image,
              const TPngOptions& options) {
    const std::string bytes = EncodePng(image, options);
    WriteFileAtomically(path, bytes);
}

}  // namespace gw
