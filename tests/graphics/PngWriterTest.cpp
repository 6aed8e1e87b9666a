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

TRgbaImage TestPicture(int w, int h, uint32_t seed) {
    TRgbaImage img(w, h, kOpaqueFuchsia);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = w / 4; x < w - w / 4; ++x)
            img.SetPixel(x, y, rng() % 3 ? Rgba(40, 90, 20) : static_cast<TRgba>(rng()));
    return img;
}

TEST(PngWriter, EveryOptionSetReadsBackPixelExact) {
    const TPngOptions options[] = {TPngOptions::Export(), TPngOptions::LibpngDefaults(),
                                   TPngOptions{9, Z_DEFAULT_STRATEGY, PNG_ALL_FILTERS, 100}};
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 7}, std::pair{257, 33}}) {
        const TRgbaImage img = TestPicture(w, h, static_cast<uint32_t>(w * h));
        for (const auto& o : options) {
            const std::string png = EncodePng(img, o);
            ASSERT_EQ(png.substr(1, 3), "PNG");
            // Colour type 6 (RGBA) at 8 bits in the header.
            EXPECT_EQ(png[24], 8);
            EXPECT_EQ(png[25], 6);
            const auto back = test::ReadPngLibpng(png);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->width, w);
            EXPECT_EQ(back->height, h);
            EXPECT_TRUE(back->pixels == img.pixels);
        }
    }
}

TEST(PngWriter, PillowReadsTheSamePixels) {
    const std::string python = test::PythonWithPillow();
    if (python.empty())
        GTEST_SKIP() << "no Python with Pillow";
    test::TempDir dir;
    std::vector<std::filesystem::path> files;
    std::vector<TRgbaImage> images;
    for (int i = 0; i < 4; ++i) {
        images.push_back(TestPicture(10 + 31 * i, 5 + 17 * i, static_cast<uint32_t>(i)));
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
