// The export of every block of a sprite container (--mode all, decoding included) side by side
// with a plain libpng encode of the same RGBA pictures at libpng's default settings, and the
// encoder settings the export could use.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/BlockRender.h"
#include "graphics/GraphicsState.h"
#include "graphics/PngWriter.h"
#include "session/OpenContainer.h"
#include "session/Workspace.h"
#include "tests/graphics/PngReadBack.h"
#include "tests/support/BlockEncoder.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace gw;
namespace fs = std::filesystem;

struct ExportData {
    test::TempDir dir;
    Workspace ws;
    std::vector<TRgbaImage> images;  // every picture the export writes, read back
    int64_t pixels = 0;
    int64_t exportBytes = 0;

    ExportData() {
        test::InitTestWorkspace(ws);
        if (!test::OpenContainerBytes(ws, dir / "Anlagen.dat", test::SpriteContainer(120).Build()))
            throw std::runtime_error("benchmark container did not open");
        ws.graphics.activeZoom = 0;
        ws.settings.paths.gelaende[0] = (dir / "export").string();
        ws.settings.paths.DeriveGraphicsPaths();
        fs::create_directories(dir / "export");
        ExportBitmaps(ws.ForGraphics(), true, true, true);
        for (const auto& e : fs::recursive_directory_iterator(dir / "export")) {
            if (!e.is_regular_file())
                continue;
            auto img = test::ReadPngLibpng(test::ReadFile(e.path()));
            if (!img)
                throw std::runtime_error("export wrote an unreadable file");
            pixels += int64_t{img->width} * img->height;
            exportBytes += static_cast<int64_t>(e.file_size());
            images.push_back(std::move(*img));
        }
        fs::create_directories(dir / "plain");
    }
};

ExportData& Data() {
    static ExportData data;
    return data;
}

// A plain libpng write of one picture to a file, nothing set but the header. Only C objects
// live in this frame, so libpng's longjmp is safe here.
bool PlainLibpngWrite(const char* path, const TRgbaImage* img, std::vector<png_bytep>* rows) {
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(img->width),
                 static_cast<png_uint_32>(img->height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    png_write_image(png, rows->data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

void SetCounters(benchmark::State& state, int64_t bytes) {
    ExportData& d = Data();
    const auto runs = static_cast<int64_t>(state.iterations());
    state.SetItemsProcessed(runs * static_cast<int64_t>(d.images.size()));
    state.SetBytesProcessed(runs * d.pixels * 4);
    state.counters["files"] = static_cast<double>(d.images.size());
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

// Both writers run into an empty directory (a first export: arg 0) or over the files of the
// previous run (arg 1), which the file system may make pay for replacing them.
void FreshDirectory(benchmark::State& state, const fs::path& dir) {
    if (state.range(0) == 1)
        return;
    state.PauseTiming();
    fs::remove_all(dir);
    fs::create_directories(dir);
    state.ResumeTiming();
}

// What `export --mode all` does: decode, colour, encode, write every file.
void BM_ExportAll(benchmark::State& state) {
    ExportData& d = Data();
    for (auto _ : state) {
        FreshDirectory(state, d.dir / "export");
        d.ws.graphics.render.filesWritten = 0;
        d.ws.graphics.render.bytesWritten = 0;
        ExportBitmaps(d.ws.ForGraphics(), true, true, true);
    }
    SetCounters(state, d.ws.graphics.render.bytesWritten);
}
BENCHMARK(BM_ExportAll)->ArgName("replace")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same pictures, already decoded, written by libpng at its defaults.
void BM_PlainLibpngDefault(benchmark::State& state) {
    ExportData& d = Data();
    int64_t bytes = 0;
    std::vector<png_bytep> rows;
    for (auto _ : state) {
        FreshDirectory(state, d.dir / "plain");
        bytes = 0;
        for (size_t i = 0; i < d.images.size(); ++i) {
            const TRgbaImage& img = d.images[i];
            rows.resize(static_cast<size_t>(img.height));
            for (int y = 0; y < img.height; ++y)
                rows[static_cast<size_t>(y)] =
                    reinterpret_cast<png_bytep>(const_cast<TRgba*>(img.Row(y)));
            const std::string path = (d.dir / "plain" / (std::to_string(i) + ".png")).string();
            if (!PlainLibpngWrite(path.c_str(), &img, &rows))
                state.SkipWithError("write failed");
            bytes += static_cast<int64_t>(fs::file_size(path));
        }
    }
    SetCounters(state, bytes);
}
BENCHMARK(BM_PlainLibpngDefault)->ArgName("replace")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Encoding alone (in memory) with the settings the export could use: zlib level, row filters
// (0 none, 1 all with libpng's adaptive choice), zlib strategy (0 default, 1 run-length,
// 2 filtered), palette where the colours fit (0 no, 1 yes), and libdeflate in place of zlib at
// the level given first (0 no, 1 yes: unfiltered rows).
void BM_EncodeSettings(benchmark::State& state) {
    ExportData& d = Data();
    TPngOptions o;
    o.compressionLevel = static_cast<int>(state.range(0));
    if (state.range(4) != 0)
        o.deflateLevel = static_cast<int>(state.range(0));
    o.filters = state.range(1) ? PNG_ALL_FILTERS : PNG_FILTER_NONE;
    o.strategy = state.range(2) == 1   ? Z_RLE
                 : state.range(2) == 2 ? Z_FILTERED
                                       : Z_DEFAULT_STRATEGY;
    o.bufferSize = 1 << 16;
    o.palette = state.range(3) != 0;
    TPngEncoder encoder;
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const TRgbaImage& img : d.images)
            bytes += static_cast<int64_t>(encoder.Encode(img, o).size());
    }
    SetCounters(state, bytes);
}
BENCHMARK(BM_EncodeSettings)
    ->ArgNames({"level", "filters", "strategy", "palette", "libdeflate"})
    ->Args({1, 0, 1, 0, 0})
    ->Args({2, 0, 0, 0, 0})
    ->Args({6, 1, 2, 0, 0})
    ->Args({1, 0, 0, 1, 0})
    ->Args({1, 0, 1, 1, 0})
    ->Args({2, 0, 0, 1, 0})
    ->Args({3, 0, 0, 1, 0})
    ->Args({4, 0, 0, 1, 0})
    ->Args({6, 0, 0, 1, 0})
    ->Args({9, 0, 0, 1, 0})
    ->Args({2, 1, 0, 1, 0})
    ->Args({6, 1, 0, 1, 0})
    ->Args({1, 0, 0, 1, 1})
    ->Args({2, 0, 0, 1, 1})
    ->Args({4, 0, 0, 1, 1})
    ->Args({6, 0, 0, 1, 1})
    ->Unit(benchmark::kMillisecond);

// libpng's defaults in memory, for the same comparison without the file system.
void BM_EncodeLibpngDefault(benchmark::State& state) {
    ExportData& d = Data();
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const TRgbaImage& img : d.images)
            bytes += static_cast<int64_t>(EncodePng(img, TPngOptions::LibpngDefaults()).size());
    }
    SetCounters(state, bytes);
}
BENCHMARK(BM_EncodeLibpngDefault)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
