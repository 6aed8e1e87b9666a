#pragma once
// A picture computed by the core: block images, previews, mask boxes. The GUI only shows it,
// the PNG writer writes it.
#include <algorithm>
#include <cstdint>
#include <vector>

namespace gw {

// One pixel: red in the lowest byte, then green, blue and alpha, as the colour tables hold
// their colours. On a little-endian machine the bytes of a row are R, G, B, A in order.
using TRgba = uint32_t;

constexpr TRgba Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return static_cast<TRgba>(r) | static_cast<TRgba>(g) << 8 | static_cast<TRgba>(b) << 16 |
           static_cast<TRgba>(a) << 24;
}
constexpr uint8_t RedOf(TRgba c) {
    return static_cast<uint8_t>(c);
}
constexpr uint8_t GreenOf(TRgba c) {
    return static_cast<uint8_t>(c >> 8);
}
constexpr uint8_t BlueOf(TRgba c) {
    return static_cast<uint8_t>(c >> 16);
}
constexpr uint8_t AlphaOf(TRgba c) {
    return static_cast<uint8_t>(c >> 24);
}

inline constexpr TRgba kOpaqueFuchsia = Rgba(255, 0, 255);
inline constexpr TRgba kOpaqueBlack = Rgba(0, 0, 0);

struct TRgbaImage {
    int width = 0;
    int height = 0;
    std::vector<TRgba> pixels;  // row after row, width pixels each

    TRgbaImage() = default;
    TRgbaImage(int w, int h, TRgba fill = 0)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

    bool Empty() const { return width <= 0 || height <= 0; }
    TRgba Pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    void SetPixel(int x, int y, TRgba c) { pixels[static_cast<size_t>(y) * width + x] = c; }
    TRgba* Row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
    const TRgba* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }

    // Fills the pixels x1 .. x2 - 1, y1 .. y2 - 1, clipped to the image.
    void FillRect(int x1, int y1, int x2, int y2, TRgba c) {
        x1 = std::max(x1, 0);
        y1 = std::max(y1, 0);
        x2 = std::min(x2, width);
        y2 = std::min(y2, height);
        for (int y = y1; y < y2; ++y)
            std::fill(Row(y) + x1, Row(y) + std::max(x1, x2), c);
    }
    void Fill(TRgba c) { std::fill(pixels.begin(), pixels.end(), c); }
};

}  // namespace gw
