#pragma once
// Writes RGBA pictures as PNG files, no interlace: as an indexed-colour picture (a palette with
// its alpha values, 1 to 8 bits per pixel) when it holds at most 256 distinct colours, else as
// 8-bit RGBA. Either way the file decodes to exactly the picture's pixels.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/IndexedImage.h"
#include "graphics/RgbaImage.h"

namespace gw {

// Compression and filter settings of an encode. kKeep leaves libpng's own default in place.
struct TPngOptions {
    static constexpr int kKeep = -100;
    int compressionLevel = kKeep;  // zlib level 0 .. 9
    int strategy = kKeep;          // zlib strategy (Z_DEFAULT_STRATEGY, Z_RLE, ...)
    int filters = kKeep;           // PNG_FILTER_NONE, PNG_ALL_FILTERS, ...
    int bufferSize = kKeep;        // bytes per IDAT chunk
    bool palette = false;          // indexed colour where the colours fit in 256
    // libdeflate's level (0 .. 12) for the pixel data, in place of libpng's zlib stream: the
    // rows go unfiltered and are compressed whole in one call, which takes less than half of
    // zlib's time for smaller data. The zlib settings above then do not apply.
    int deflateLevel = kKeep;

    // Nothing set: exactly what a plain libpng encode of the RGBA pixels does.
    static TPngOptions LibpngDefaults() { return {}; }
    // What the export uses. Sprites are mostly long runs of one colour (the fuchsia ground,
    // flat walls) from a table of at most 256 colours: as palette indices without row filters
    // libdeflate's fastest level finds the runs at a fraction of the default's time, in
    // smaller files.
    static TPngOptions Export();
    // The indexed export: always 256 palette entries at 8 bits, with the export's settings.
    static TPngOptions ExportIndexed();
};

// Encodes pictures one after another, keeping all of its memory (libpng's, zlib's and
// libdeflate's state, the rows, the output) from one picture to the next: an encode allocates
// nothing once the encoder has seen a picture as large. One per thread; not to be shared between
// threads.
class TPngEncoder {
  public:
    TPngEncoder();
    ~TPngEncoder();
    TPngEncoder(const TPngEncoder&) = delete;
    TPngEncoder& operator=(const TPngEncoder&) = delete;

    // The PNG file of the image, valid until the next Encode. Throws FileError (libpng's
    // message) on failure and RangeError for an image without pixels, which PNG cannot hold.
    const std::string& Encode(const TRgbaImage& image,
                              const TPngOptions& options = TPngOptions::Export());
    // The indexed picture as colour type 3, 8 bits: its palette's 256 colours as PLTE in
    // index order, the transparent index (if any) as the one entry of tRNS below 255, and
    // its indices as the pixels. Throws as Encode.
    const std::string& EncodeIndexed(const TIndexedImage& image,
                                     const TPngOptions& options = TPngOptions::ExportIndexed());
    // The keyed picture's file: byte for byte the one Encode writes for image.Rgba().
    const std::string& EncodeKeyed(const TKeyedImage& image,
                                   const TPngOptions& options = TPngOptions::Export());
    // A plane of bytes (width x height, row after row) as an 8-bit greyscale picture.
    const std::string& EncodeGrey(int width, int height, const std::vector<uint8_t>& plane,
                                  const TPngOptions& options = TPngOptions::ExportIndexed());

    struct TState;

  private:
    std::unique_ptr<TState> state_;
};

// The PNG file of the image, in memory, encoded by this thread's encoder. Throws as Encode.
std::string EncodePng(const TRgbaImage& image, const TPngOptions& options = TPngOptions::Export());

// The same for a keyed picture.
std::string EncodeKeyedPng(const TKeyedImage& image,
                           const TPngOptions& options = TPngOptions::Export());

// The PNG files of an indexed picture, encoded by this thread's encoder: the indexed picture
// and, unless alphaCarried, its alpha plane as greyscale. Throws as Encode.
std::string EncodeIndexedPng(const TIndexedImage& image,
                             const TPngOptions& options = TPngOptions::ExportIndexed());
std::string EncodeAlphaPng(const TIndexedImage& image,
                           const TPngOptions& options = TPngOptions::ExportIndexed());

// The name of the alpha picture written beside an indexed one: NAME.png -> NAME_alpha.png.
std::filesystem::path AlphaPictureName(const std::filesystem::path& path);

// Encodes the image and writes it whole, replacing a file of that name. Throws FileError.
void WritePng(const std::filesystem::path& path, const TRgbaImage& image,
              const TPngOptions& options = TPngOptions::Export());

}  // namespace gw
