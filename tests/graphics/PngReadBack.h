#pragma once
// Reading PNG files back in tests: with libpng's simplified reader, and with Python's Pillow,
// a decoder that shares no code with ours.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "graphics/RgbaImage.h"
#include "tests/support/TestSupport.h"

namespace gw::test {

// The RGBA pixels of a PNG in memory, or nullopt when libpng cannot read it.
inline std::optional<TRgbaImage> ReadPngLibpng(const std::string& bytes) {
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size()))
        return std::nullopt;
    img.format = PNG_FORMAT_RGBA;
    TRgbaImage out(static_cast<int>(img.width), static_cast<int>(img.height));
    if (!png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr)) {
        png_image_free(&img);
        return std::nullopt;
    }
    return out;
}

// A PNG as stored, read with libpng's own reader and no transformation: header fields, PLTE and
// tRNS entries and the rows' raw samples (one byte per sample at bit depth 8).
struct RawPng {
    int width = 0, height = 0, colourType = -1, bitDepth = 0;
    std::vector<png_color> palette;
    std::vector<uint8_t> trns;
    std::vector<uint8_t> samples;  // row after row
};

namespace detail {
struct PngSource {
    const std::string* bytes;
    size_t at;
};
inline void ReadFromString(png_structp png, png_bytep data, size_t length) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->bytes->size() - src->at < length)
        png_error(png, "read past the end");
    std::memcpy(data, src->bytes->data() + src->at, length);
    src->at += length;
}
}  // namespace detail

// nullopt when libpng refuses the file.
inline std::optional<RawPng> ReadPngRaw(const std::string& bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    detail::PngSource src{&bytes, 0};
    // The result is reached through a pointer set before setjmp: a longjmp skips no
    // destructor.
    auto* out = new RawPng;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete out;
        return std::nullopt;
    }
    png_set_read_fn(png, &src, detail::ReadFromString);
    png_read_info(png, info);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    out->colourType = png_get_color_type(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    png_colorp plte = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &plte, &count) & PNG_INFO_PLTE)
        out->palette.assign(plte, plte + count);
    png_bytep trans = nullptr;
    int transCount = 0;
    if (png_get_tRNS(png, info, &trans, &transCount, nullptr) & PNG_INFO_tRNS && trans)
        out->trns.assign(trans, trans + transCount);
    const size_t rowBytes = png_get_rowbytes(png, info);
    out->samples.resize(rowBytes * static_cast<size_t>(out->height));
    for (int y = 0; y < out->height; ++y)
        png_read_row(png, out->samples.data() + rowBytes * static_cast<size_t>(y), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    RawPng result = std::move(*out);
    delete out;
    return result;
}

// A Python interpreter that has Pillow, or empty.
inline std::string PythonWithPillow() {
    for (const char* py : {"/usr/bin/python3", "python3"}) {
        const std::string cmd = std::string(py) + " -c \"import PIL\" >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0)
            return py;
    }
    return {};
}

// Has Pillow read every file; for each, the mode and size it saw and its raw RGBA bytes are
// written beside it as NAME.pillow (an indexed picture is read through its palette and
// its alpha values, as RGBA) ("MODE W H\n" then the bytes). Returns false if it failed.
inline bool ReadWithPillow(const std::string& python,
                           const std::vector<std::filesystem::path>& files,
                           const std::filesystem::path& scratch) {
    std::string script =
        "import sys\nfrom PIL import Image\n"
        "for name in sys.stdin.read().split('\\n'):\n"
        "    if not name: continue\n"
        "    im = Image.open(name)\n"
        "    im.load()\n"
        "    if im.mode == 'P': im = im.convert('RGBA')\n"
        "    head = ('%s %d %d\\n' % (im.mode, im.width, im.height)).encode()\n"
        "    open(name + '.pillow', 'wb').write(head + im.tobytes())\n";
    WriteFile(scratch / "readback.py", script);
    std::string list;
    for (const auto& f : files)
        list += f.string() + "\n";
    WriteFile(scratch / "files.txt", list);
    const std::string cmd = python + " " + (scratch / "readback.py").string() + " < " +
                            (scratch / "files.txt").string();
    return std::system(cmd.c_str()) == 0;
}

// What ReadWithPillow saw for one file: mode, and the image when the mode was RGBA.
struct PillowView {
    std::string mode;
    TRgbaImage image;
};
inline PillowView PillowResult(const std::filesystem::path& file) {
    const std::string all = ReadFile(file.string() + ".pillow");
    const size_t nl = all.find('\n');
    PillowView v;
    char mode[16] = {};
    int w = 0, h = 0;
    std::sscanf(all.substr(0, nl).c_str(), "%15s %d %d", mode, &w, &h);
    v.mode = mode;
    v.image = TRgbaImage(w, h);
    const std::string raw = all.substr(nl + 1);
    if (v.mode == "RGBA" && raw.size() == v.image.pixels.size() * 4)
        std::memcpy(v.image.pixels.data(), raw.data(), raw.size());
    return v;
}

}  // namespace gw::test
