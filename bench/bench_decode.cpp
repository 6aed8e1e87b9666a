// Block decoding alone, and decoding with colouring, over every block of a sprite container.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/ContainerState.h"
#include "graphics/BlockDecode.h"
#include "graphics/BlockRender.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "session/OpenContainer.h"
#include "session/Workspace.h"
#include "tests/support/BlockEncoder.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace gw;

struct BlockRef {
    const TGraphicsGroup* group;
    int index;
    int64_t pixels;
};

// The fixture both benchmarks share. Members are destroyed in reverse order, so the workspace goes
// before the temporary folder its container was written to.
struct DecodeData {
    test::TempDir dir;
    Workspace ws;
    std::vector<BlockRef> blocks;  // every block of every group at zoom 0
    int64_t pixels = 0;
    int64_t containerBytes = 0;

    DecodeData() {
        test::InitTestWorkspace(ws);
        const std::string bytes = test::SpriteContainer(200).Build();
        containerBytes = static_cast<int64_t>(bytes.size());
        if (!test::OpenContainerBytes(ws, dir / "Anlagen.dat", bytes))
            throw std::runtime_error("benchmark container did not open");
        // The loops bind by reference because BlockRef keeps the group's address; it stays valid
        // only while itemList and its groups are left unchanged.
        for (const auto& item : ws.container.itemList)
            for (const auto& group : item->groups)
                for (size_t i = 0; i < group.zoom[0].blocks.size(); ++i) {
                    const auto& b = group.zoom[0].blocks[i];
                    // Widened before multiplying, so the product is formed in 64 bits.
                    const int64_t px = int64_t{b.width} * b.height;
                    blocks.push_back({&group, static_cast<int>(i), px});
                    pixels += px;
                }
        // BM_DecodeAndColourBlocks reads the current colour table, so one is selected here, once
        // and outside the timing.
        SelectColourTable(ws.ForGraphics(), 1, false);
    }
};

DecodeData& Data() {
    // Built on the first call and kept for later ones, since the library may call a benchmark
    // function several times while it settles the iteration count.
    static DecodeData data;
    return data;
}

// Output: the three planes, one byte each per pixel.
void BM_DecodeBlocks(benchmark::State& state) {
    // Fetched ahead of the loop so that building the container is not timed.
    DecodeData& d = Data();
    for (auto _ : state) {
        for (const BlockRef& b : d.blocks) {
            const TBlockPixels* px = DecodeBlock(d.ws.ForGraphics(), *b.group, b.index, 0, 255, 0);
            // Keeps the compiler from dropping a decode whose result is otherwise unused.
            benchmark::DoNotOptimize(px);
        }
    }
    const auto runs = static_cast<int64_t>(state.iterations());
    state.SetItemsProcessed(runs * static_cast<int64_t>(d.blocks.size()));
    state.SetBytesProcessed(runs * d.pixels * 3);
    // Counts four bytes per pixel although nothing is coloured here, so the rate compares directly
    // with BM_DecodeAndColourBlocks. With 1000 pixels and 10 runs, 30000 bytes are reported as
    // processed and 40000 enter this counter.
    state.counters["rgba_bytes_per_second"] =
        benchmark::Counter(static_cast<double>(runs * d.pixels * 4), benchmark::Counter::kIsRate);
    state.counters["blocks"] = static_cast<double>(d.blocks.size());
    state.counters["container_MB"] = static_cast<double>(d.containerBytes) / 1e6;
}
BENCHMARK(BM_DecodeBlocks)->Unit(benchmark::kMillisecond);

// Decoding and the RGBA picture of each block (what a preview or a file starts from).
void BM_DecodeAndColourBlocks(benchmark::State& state) {
    DecodeData& d = Data();
    // Declared outside the loop, so the same object receives each block's picture in turn.
    TRgbaImage image;
    const auto& colours = CurrentColourTable(d.ws.graphics)->colours;
    for (auto _ : state) {
        for (const BlockRef& b : d.blocks) {
            const TBlockPixels* px = DecodeBlock(d.ws.ForGraphics(), *b.group, b.index, 0, 255, 0);
            BlockImageInto(image, *px, colours, false);
            benchmark::DoNotOptimize(image.pixels.data());
        }
    }
    const auto runs = static_cast<int64_t>(state.iterations());
    state.SetItemsProcessed(runs * static_cast<int64_t>(d.blocks.size()));
    state.SetBytesProcessed(runs * d.pixels * 4);
}
BENCHMARK(BM_DecodeAndColourBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
