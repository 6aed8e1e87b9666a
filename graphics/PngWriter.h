#pragma once
// Writes RGBA pictures as PNG files: 8 bits per channel, colour type RGBA, no interlace.
#include <filesystem>
#include <string>

#include "graphics/RgbaImage.h"

namespace gw {

// zlib and filter settings of an encode. kKeep leaves libpng's own default in place.
struct TPngOptions {
    static constexpr int kKeep = -100;
    int compressionLevel = kKeep;  // zlib level 0 .. 9
    int strategy = kKeep;          // zlib strategy (Z_DEFAULT_STRATEGY, Z_RLE, ...)
    int filters = kKeep;           // PNG_FILTER_NONE, PNG_ALL_FILTERS, ...
    int bufferSize = kKeep;        // bytes per IDAT chunk

    // Nothing set: exactly what a plain libpng encode does.
    static TPngOptions LibpngDefaults() { return {}; }
    // What the export uses. Sprites are mostly long runs of one colour (the fuchsia ground,
    // flat walls), that is runs of whole pixels 4 bytes apart: without row filters a fast zlib
    // level finds them at a sixth of the default's time, and the files come out no larger.
    static TPngOptions Export();
};

// The PNG file of the image, in memory. Throws FileError (libpng's message) on failure and
// RangeError for an image without pixels, which PNG cannot hold.
std::string EncodePng(const TRgbaImage& image, const TPngOptions& options = TPngOptions::Export());

// Encodes the image and writes it whole, replacing a file of that name. Throws FileError.
void WritePng(const std::filesystem::path& path, const TRgbaImage& image,
              const TPngOptions& options = TPngOptions::Export());

}  // namespace gw
