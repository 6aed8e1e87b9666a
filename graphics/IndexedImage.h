#pragma once
// A picture kept as palette indices, for the indexed export: every pixel keeps the index the
// block data gave it, the palette is a colour table in table order and one index may stand
// for "transparent". The alpha each pixel should have is kept beside the indices, for the
// pixels whose index cannot carry it.
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/RgbaImage.h"

namespace gw {

// An RGBA picture kept as one key per pixel into a table of 256 colours: the export's block
// pictures, whose pixels take one colour per palette index. Encoded, it gives the file its RGBA
// picture gives, without the four bytes per pixel and their indexing.
struct TKeyedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> keys;         // row after row, width cells each
    std::array<TRgba, 256> colours{};  // each key's colour, alpha included

    // The RGBA picture the keys stand for.
    TRgbaImage Rgba() const {
        TRgbaImage out(width, height);
        for (size_t k = 0; k < keys.size() && k < out.pixels.size(); ++k)
            out.pixels[k] = colours[keys[k]];
        return out;
    }
};

struct TIndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> index;        // row after row, width cells each
    std::vector<uint8_t> alpha;        // the alpha each pixel should have, in the same order
    std::array<TRgba, 256> palette{};  // the colours of the 256 indices; their alpha is unused
    int transparentIndex = -1;         // the index written fully transparent; -1 none
    // Every pixel's alpha is the one its index gives (0 for the transparent index, else 255),
    // so the index plane alone says it all and no alpha picture is needed.
    bool alphaCarried = true;

    bool Empty() const { return width <= 0 || height <= 0; }
    // The alpha the index gives a pixel in the written file.
    uint8_t AlphaOfIndex(uint8_t i) const { return i == transparentIndex ? 0 : 255; }
    // Sets alphaCarried from the planes.
    void CheckAlphaCarried() {
        alphaCarried = true;
        for (size_t k = 0; k < index.size(); ++k)
            if (alpha[k] != AlphaOfIndex(index[k])) {
                alphaCarried = false;
                return;
            }
    }
};

}  // namespace gw
