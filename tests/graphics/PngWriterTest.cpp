#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <random>

#include "core/Errors.h"
#include "graphics/PngWriter.h"
#include "tests/graphics/PngReadBack.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

TRgbaImage TestPicture(int w, int h, uint32_t seed, TRgba ground = kOpaqueFuchsia) {
    TRgbaImage img(w, h, ground);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = w / 4; x < w - w / 4; ++x)
            img.SetPixel(x, y, rng() % 3 ? Rgba(40, 90, 20) : static_cast<TRgba>(rng()));
    return img;
}

// A picture of exactly `colours` distinct values (some with alpha below 255 when withAlpha),
// in runs and single pixels.
TRgbaImage Colours(int w, int h, int colours, bool withAlpha) {
    TRgbaImage img(w, h);
    std::mt19937 rng(static_cast<uint32_t>(colours * 7 + w));
    auto colour = [&](int k) {
        const auto a = static_cast<uint8_t>(withAlpha && k % 3 == 1 ? 64 * (k % 4) : 255);
        return Rgba(static_cast<uint8_t>(k * 37), static_cast<uint8_t>(k),
                    static_cast<uint8_t>(k >> 8), a);
    };
    for (size_t i = 0; i < img.pixels.size(); ++i)
        img.pixels[i] =
            colour(i < static_cast<size_t>(colours) ? static_cast<int>(i)
                                                    : static_cast<int>(rng() % colours));
    return img;
}

// IHDR bit depth and colour type, and whether a tRNS chunk is there.
struct THeaderSeen {
    int bitDepth;
    int colourType;
    bool trns;
};
THeaderSeen HeaderOf(const std::string& png) {
    return {png[24], png[25], png.find("tRNS") != std::string::npos};
}

// The sizes of the file's IDAT chunks, in order.
std::vector<uint32_t> IdatSizes(const std::string& png) {
    std::vector<uint32_t> sizes;
    for (size_t at = 8; at + 12 <= png.size();) {
        const auto* p = reinterpret_cast<const uint8_t*>(png.data() + at);
        const uint32_t length = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | p[2] << 8 | p[3];
        if (png.compare(at + 4, 4, "IDAT") == 0)
            sizes.push_back(length);
        at += 12 + length;
    }
    return sizes;
}

TEST(PngWriter, EveryOptionSetReadsBackPixelExact) {
    // libdeflate's pixel data in chunks of at most 100 bytes, also for RGBA pictures.
    const TPngOptions options[] = {TPngOptions::Export(), TPngOptions::LibpngDefaults(),
                                   TPngOptions{9, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS, 100},
                                   TPngOptions{.bufferSize = 100, .deflateLevel = 6}};
    for (const auto& [w, h] :
         {std::pair{1, 1}, std::pair{3, 7}, std::pair{8, 2}, std::pair{257, 33}}) {
        // The ground: runs of one colour, also of the colour whose value is 0.
        for (const TRgba ground : {kOpaqueFuchsia, TRgba{0}})
            for (const auto& o : options) {
                const TRgbaImage img = TestPicture(w, h, static_cast<uint32_t>(w * h), ground);
                const std::string png = EncodePng(img, o);
                ASSERT_EQ(png.substr(1, 3), "PNG");
                if (!o.palette) {
                    // Colour type 6 (RGBA) at 8 bits in the header.
                    EXPECT_EQ(png[24], 8);
                    EXPECT_EQ(png[25], 6);
                }
                const std::vector<uint32_t> idat = IdatSizes(png);
                ASSERT_FALSE(idat.empty());
                if (o.bufferSize == 100) {
                    EXPECT_LE(*std::max_element(idat.begin(), idat.end()), 100u);
                    EXPECT_EQ(idat.size() > 1, w == 257) << w;
                }
                const auto back = test::ReadPngLibpng(png);
                ASSERT_TRUE(back);
                EXPECT_EQ(back->width, w);
                EXPECT_EQ(back->height, h);
                EXPECT_TRUE(back->pixels == img.pixels);
            }
    }
}

// Runs of one colour of every length from 1 to 40, ending at every place of the writer's
// four-pixel steps, and the picture's end inside a run: the pixels read back exact.
TEST(PngWriter, RunsOfEveryLengthReadBackExact) {
    TRgbaImage img(41, 20);
    const TRgba colours[] = {kOpaqueFuchsia, Rgba(1, 2, 3), Rgba(1, 2, 3, 0), TRgba{0}};
    size_t at = 0;
    for (size_t length = 1; at < img.pixels.size(); ++length)
        for (size_t k = 0; k < length && at < img.pixels.size(); ++k, ++at)
            img.pixels[at] = colours[length % std::size(colours)];
    const auto back = test::ReadPngLibpng(EncodePng(img));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->pixels == img.pixels);
}

// Up to 256 distinct values the export writes a palette, as few bits per pixel as hold the
// indices, with alpha values only where some colour is not opaque; above 256 it is RGBA.
// Both read back to the same pixels.
TEST(PngWriter, PaletteWhereTheColoursFitElseRgba) {
    struct TCase {
        int colours;
        bool alpha;
        THeaderSeen header;
    };
    const TCase cases[] = {
        {1, false, {1, 3, false}},   {2, true, {1, 3, true}},     {3, false, {2, 3, false}},
        {4, true, {2, 3, true}},     {16, false, {4, 3, false}},  {17, true, {8, 3, true}},
        {255, true, {8, 3, true}},   {256, false, {8, 3, false}}, {256, true, {8, 3, true}},
        {257, false, {8, 6, false}}, {300, true, {8, 6, false}},
    };
    for (const TCase& c : cases) {
        for (const auto& [w, h] : {std::pair{23, 17}, std::pair{61, 9}}) {
            const TRgbaImage img = Colours(w, h, c.colours, c.alpha);
            const std::string png = EncodePng(img);
            const THeaderSeen seen = HeaderOf(png);
            EXPECT_EQ(seen.bitDepth, c.header.bitDepth) << c.colours;
            EXPECT_EQ(seen.colourType, c.header.colourType) << c.colours;
            EXPECT_EQ(seen.trns, c.header.trns) << c.colours;
            const auto back = test::ReadPngLibpng(png);
            ASSERT_TRUE(back) << c.colours;
            EXPECT_TRUE(back->pixels == img.pixels) << c.colours << " colours, width " << w;
        }
    }
}

// One encoder writes picture after picture with the memory of the earlier ones: each file is
// the one a fresh encoder writes, whatever came before it.
TEST(PngWriter, AnEncoderKeepsNothingFromOnePictureToTheNext) {
    const TRgbaImage pictures[] = {Colours(300, 200, 300, true), Colours(5, 3, 2, false),
                                   TestPicture(257, 33, 4), Colours(40, 50, 200, true),
                                   Colours(1, 1, 1, false)};
    TPngEncoder reused;
    for (int round = 0; round < 2; ++round)
        for (const TRgbaImage& img : pictures) {
            TPngEncoder fresh;
            const std::string expected = fresh.Encode(img);
            EXPECT_EQ(reused.Encode(img), expected);
            EXPECT_EQ(reused.Encode(img, TPngOptions::LibpngDefaults()),
                      fresh.Encode(img, TPngOptions::LibpngDefaults()));
        }
}

TEST(PngWriter, PillowReadsTheSamePixels) {
    const std::string python = test::PythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "no Python with Pillow";
    test::TempDir dir;
    std::vector<std::filesystem::path> files;
    std::vector<TRgbaImage> images;
    for (int i = 0; i < 6; ++i) {
        // The last two are palette pictures, with and without alpha values.
        images.push_back(i < 4    ? TestPicture(10 + 31 * i, 5 + 17 * i, static_cast<uint32_t>(i))
                         : i == 4 ? Colours(33, 21, 40, true)
                                  : Colours(7, 9, 5, false));
        files.push_back(dir / (std::string("p") + std::to_string(i) + ".png"));
        WritePng(files.back(), images.back());
    }
    ASSERT_TRUE(test::ReadWithPillow(python, files, dir.path()));
    for (size_t i = 0; i < files.size(); ++i) {
        const auto seen = test::PillowResult(files[i]);
        EXPECT_EQ(seen.mode, "RGBA");
        EXPECT_TRUE(seen.image.pixels == images[i].pixels) << files[i];
    }
}

TEST(PngWriter, ReplacesAFileWholeAndReportsFailures) {
    test::TempDir dir;
    const auto path = dir / "a.png";
    test::WriteFile(path, "old contents");
    WritePng(path, TestPicture(4, 4, 1));
    EXPECT_EQ(test::ReadFile(path), EncodePng(TestPicture(4, 4, 1)));
    // Nothing but the file itself is left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    EXPECT_THROW(WritePng(dir / "missing" / "b.png", TestPicture(4, 4, 1)), FileError);
    EXPECT_THROW(EncodePng(TRgbaImage(0, 5)), RangeError);
    // libpng refuses a width above its limit: its error comes back as our file error.
    EXPECT_THROW(EncodePng(TRgbaImage(1000001, 1)), FileError);
    // The writer still works after an error.
    EXPECT_TRUE(test::ReadPngLibpng(EncodePng(TestPicture(2, 2, 2))));
}

}  // namespace
}  // namespace gw
