// The container open on any bytes, as the open button and the CLI run it: the file, its colour
// tables, the item table with every item's chunks and graphics. Then, for up to eight items
// spread over the table, each group at each zoom level is drawn as the item view and `render`
// draw it: the item's colour table, the preview cells (at one zoom level per item), the group's
// pictures and the second picture of every two-byte block. No file is written.
//
// An input of odd length is opened with AutoCheck off (`--no-auto-check`), one of even length
// with it on, so that every input is a container as it stands. Every other pair of lengths is
// also opened a second time with each item read ahead and published, which must build the same
// grids, lists, records and debug lines and end with the same message. Ending an action with a
// GildwerkError is what bad input may do; a sanitizer report, any other exception or memory
// beyond the limit is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "fuzz/FuzzSupport.h"
#include "graphics/BlockRender.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "session/ItemJson.h"
#include "session/OpenContainer.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"

namespace gw {
namespace {

constexpr size_t kItemsDrawn = 8;

// What an open built and said, as text: the grids, lists and records, the debug lines and the
// message it ended with.
std::vector<std::string> Outcome(const std::filesystem::path& file, bool autoCheck,
                                 const TReadAheadOptions& readAhead) {
    RecordingHost host;
    Workspace ws{&host};
    test::InitTestWorkspace(ws);
    std::vector<std::string> out;
    TOpenOptions options;
    options.autoCheck = autoCheck;
    options.writeSettings = false;
    options.readAhead = readAhead;
    try {
        OpenContainer(ws, file, options);
        out.emplace_back("opened");
    } catch (const GildwerkError& e) {
        out.emplace_back(e.what());
    }
    for (const TStringGrid* grid :
         {&ws.container.AnlagenGrid, &ws.graphics.ShadowsGrid, &ws.graphics.EffectsGrid})
        for (int r = 0; r < grid->RowCount(); ++r)
            for (const std::string& cell : grid->Row(r))
                out.push_back(cell);
    out.insert(out.end(), ws.graphics.BshList.begin(), ws.graphics.BshList.end());
    for (const TEffectEntry& e : ws.graphics.EffectList)
        out.push_back(std::to_string(e.masterId) + e.graphicsName + e.title2);
    for (const TBlockRefList& list : ws.container.BlockRefList)
        list.ForEach([&](const TBlockRef& r) {
            out.push_back(std::to_string(r.key) + " " + std::to_string(r.itemId));
        });
    for (const auto& record : ws.container.itemList)
        out.push_back(ItemJson(*record).dump());
    out.insert(out.end(), host.debugLines.begin(), host.debugLines.end());
    return out;
}

// One group of one item at one zoom level: the colour table, then the previews (when asked)
// and the pictures, each an action of its own.
void DrawGroup(Workspace& ws, const TItemRecord& item, int mode, int zoom, bool previews) {
    const TGraphicsContext gx = ws.ForGraphics();
    ws.graphics.activeZoom = zoom;
    try {
        if (!SelectItemColourTable(gx, item, GroupForRenderMode(mode)))
            return;
    } catch (const GildwerkError&) {
        return;
    }
    try {
        if (previews)
            RenderItemBlocks(gx, mode, false);
    } catch (const GildwerkError&) {
    }
    try {
        const std::vector<TRgbaImage> images = RenderGroupPreviews(gx, item, mode);
        const TGraphicsGroup& group = item.group(GroupForRenderMode(mode));
        const auto& blocks = group.zoom[static_cast<size_t>(zoom)].blocks;
        TRgbaImage second;
        for (size_t i = 0; i < images.size() && i < blocks.size(); ++i) {
            if (!IsTwoByteEncoding(blocks[i].encoding))
                continue;
            const TBlockPixels* px =
                DecodeBlock(gx, group, static_cast<int>(i), 1, TransparentIndex(ws.graphics),
                            BlackIndex(ws.graphics));
            if (px)
                SecondBlockImageInto(second, *px);
        }
    } catch (const GildwerkError&) {
    }
}

}  // namespace
}  // namespace gw

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gw;
    Workspace ws;
    test::InitTestWorkspace(ws);
    // No graphics directory: drawing the previews must not create folders.
    ws.settings.paths.gelaende = {};
    ws.settings.paths.DeriveGraphicsPaths();
    bool opened = false;
    try {
        if (!test::OpenContainerBytes(ws, fuzz::ScratchDir() / "Anlagen.dat",
                                      fuzz::AsText(data, size), size % 2 == 0))
            fuzz::Violation("the open reads the file it was given", "the file is missing");
        opened = true;
    } catch (const GildwerkError&) {
    }
    if (size % 4 >= 2) {
        const auto file = fuzz::ScratchDir() / "Anlagen.dat";
        TReadAheadOptions published;
        published.minItems = 1;
        published.scanReadsInline = false;
        if (Outcome(file, size % 2 == 0, {}) != Outcome(file, size % 2 == 0, published))
            fuzz::Violation("an open reading items ahead builds what the scan alone builds",
                            "the outcomes differ");
    }
    if (!opened)
        return 0;
    const TItemList& items = ws.container.itemList;
    const size_t drawn = std::min(items.size(), kItemsDrawn);
    for (size_t k = 0; k < drawn; ++k) {
        const TItemRecord& item = *items[k * items.size() / drawn];
        ws.container.currentItem = items[k * items.size() / drawn].get();
        // A preview is as large as its cell whatever the block: one zoom level per item gets
        // them, in turn, so that the time goes to the blocks.
        for (int mode : {kRenderNormal, kRenderShadow, kRenderEffects})
            for (int zoom = 0; zoom < 3; ++zoom)
                DrawGroup(ws, item, mode, zoom, zoom == static_cast<int>(k % 3));
    }
    return 0;
}
