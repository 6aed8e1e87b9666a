#include "core/Container.h"

#include <algorithm>
#include <limits>

#include "core/ItemParser.h"
#include "core/Primitives.h"
#include "core/Settings.h"
#include "core/Startup.h"
#include "core/Workspace.h"
#include "graphics/ColourTables.h"
#include "graphics/TextureBlocks.h"

namespace gw {

namespace {

constexpr int kColourGridCols = 6;

void SetupGrid(Workspace& ws, TStringGrid& grid, int cols, int tag, int firstTitle) {
    grid.SetSize(cols, 1);
    grid.tag = tag;
    const auto& main = ws.texts.MainStrings;
    for (int c = 0; c < cols; ++c) {
        const auto line = static_cast<size_t>(firstTitle + c);
        grid.Cell(c, 0) = line < main.size() ? main[line] : std::string();
    }
}

int32_t ClampPos(int64_t pos, const Workspace& ws) {
    return static_cast<int32_t>(std::clamp<int64_t>(pos, 0, ws.loadedSize));
}

}  // namespace

void SetupContainerGrids(Workspace& ws) {
    SetupGrid(ws, ws.AnlagenGrid, kAnlagenGridCols, 0, 51);
    SetupGrid(ws, ws.ShadowsGrid, kShadowsGridCols, 3, 335);
    SetupGrid(ws, ws.EffectsGrid, kEffectsGridCols, 6, 335);
    SetupGrid(ws, ws.ColourGrid, kColourGridCols, 0, 41);
}

namespace {

// CountItems; *noEntryFrom becomes the start of its last search when that search failed: no
// ENTRY tag starts at or behind it, so the scan need not search that stretch again.
int32_t CountItemsScan(Workspace& ws, int32_t* noEntryFrom) {
    int32_t count = 1;
    int32_t p = 0;
    if (noEntryFrom)
        *noEntryFrom = std::numeric_limits<int32_t>::max();
    if (FindForward(ws, ws.activeImage, -1, "ANLAGEN", p)) {
        for (;;) {
            const int32_t from = p;
            if (!FindForward(ws, ws.activeImage, -1, "ENTRY", p)) {
                if (noEntryFrom)
                    *noEntryFrom = from;
                break;
            }
            ++count;
            int32_t size = 0;
            try {
                size = ReadInt(ws, 0, 4, int64_t{p} + 12);
            } catch (const RangeError&) {
                // The scan stops with a message at this item; it still gets its row.
                break;
            }
            // Jumping size + 10 lands 6 bytes before the item's end, past nested ENTRY tags.
            const int64_t next = int64_t{p} + size + 10;
            if (next >= ws.loadedSize)
                break;
            p = static_cast<int32_t>(next);
        }
    }
    ws.Host().SetProgress(ProgressBar::Main, 0, count);
    return count;
}

}  // namespace

int32_t CountItems(Workspace& ws) {
    return CountItemsScan(ws, nullptr);
}

void BuildItemTable(Workspace& ws) {
    TStringGrid& grid = ws.AnlagenGrid;
    if (grid.ColCount() != kAnlagenGridCols || grid.RowCount() < 1)
        grid.SetSize(kAnlagenGridCols, 1);
    grid.SetRowCount(1);
    int32_t noEntryFrom = 0;
    const int32_t count = CountItemsScan(ws, &noEntryFrom);
    grid.SetRowCount(count);
    ws.ShadowsGrid.SetRowCount(1);
    ws.EffectsGrid.SetRowCount(1);
    ws.AddDebugLine("Creating item table info " + std::to_string(grid.RowCount()));

    int32_t a = 0;
    if (!FindForward(ws, ws.activeImage, -1, "ANLAGEN", a)) {
        ws.AddDebugLine("No ANLAGEN tag found: the item table stays empty");
        throw ContainerError("Not a container: no ANLAGEN tag in the file (" +
                             std::to_string(ws.loadedSize) + " bytes)");
    }
    // The scan starts 5 bytes in front of the tag, but never in front of the file.
    int32_t pos = std::max(a - 5, 0);
    FindForward(ws, ws.activeImage, -1, "ANLAGEN", pos);
    try {
        ws.AddDebugLine("Anlagengrösse: " + std::to_string(ReadInt(ws, 0, 4, 12)));
    } catch (const GildwerkError&) {
        RethrowWithContext("Container header: ");
    }

    const TextList& ids = ws.texts.IdentifierList;
    for (int k = 1; k <= 23; ++k)
        ListLine(ids, k, "IDENTIFIERS.txt");
    TGraphicsScan graphics(ws);
    int32_t lastScanPos = pos;
    int n = 0;
    for (;;) {
        if (!FindForward(ws, ws.activeImage, -1, "ENTRY", pos))
            break;
        ws.itemList.push_back(NewItemRecord());
        TItemRecord& item = *ws.itemList.back();
        ws.currentItem = &item;
        ++n;
        int64_t itemEnd = 0;
        bool idKnown = false;
        try {
            item.entry.position = pos;
            item.entry.size = ReadInt(ws, 0, 4, int64_t{pos} + 12);
            item.entry.integer1 = ReadInt(ws, 0, 4, int64_t{pos} + 16);
            item.entry.id = ReadInt(ws, 0, 4, int64_t{pos} + 20);
            idKnown = true;
            // The item count of CountItems and the scan can differ on damaged files.
            if (n >= grid.RowCount())
                grid.SetRowCount(n + 1);
            grid.Cell(0, n) = std::to_string(item.entry.id);
            itemEnd = int64_t{pos} + item.entry.size + 12;
            // Bytes behind the loaded file may still hold an earlier, longer file.
            if (itemEnd > ws.loadedSize)
                throw RangeError("size " + std::to_string(item.entry.size) +
                                 " runs past the end of the file (" +
                                 std::to_string(ws.loadedSize) + " bytes)");
            TScanState scan;
            scan.scanPos = pos;
            scan.row = n;
            scan.graphics = &graphics;
            for (int k = 1; k <= 23; ++k)
                ParseChunk(ws, scan, itemEnd, k, ids[static_cast<size_t>(k)]);
        } catch (const GildwerkError&) {
            RethrowWithContext("Item " + (idKnown ? std::to_string(item.entry.id) : "?") +
                               " (ENTRY at position " + std::to_string(pos) + "): ");
        }
        ws.Host().ProcessEvents();
        pos = ClampPos(itemEnd - 5, ws);
        lastScanPos = pos;
        ws.Host().SetProgress(ProgressBar::Main, n, count);
    }
    graphics.shadowRows.Finish();
    graphics.effectRows.Finish();

    // The pixel data of each zoom level lies in the TEXTURES chunks behind the last item; a
    // second tag closer than 100 bytes belongs to the first chunk's data.
    auto& zdb = ws.zoomDataBase;
    int32_t p = lastScanPos;
    if (FindForward(ws, ws.activeImage, -1, "TEXTURES", p))
        zdb[0] = p + 24;
    else
        zdb[0] = lastScanPos;
    for (size_t z = 1; z < 3; ++z) {
        p = ClampPos(int64_t{p} + 100, ws);
        if (FindForward(ws, ws.activeImage, -1, "TEXTURES", p))
            zdb[z] = p + 24;
    }
    ws.AddDebugLine("Zoom high :" + PadNumber(zdb[0], 10, true));
    ws.AddDebugLine("Zoom med  :" + PadNumber(zdb[1], 10, true));
    ws.AddDebugLine("Zoom low  :" + PadNumber(zdb[2], 10, true));
}

bool OpenContainer(Workspace& ws, const std::filesystem::path& path, const TOpenOptions& options) {
    ws.containerBusy = true;
    ws.paths.anlagen = PathToUtf8(path);
    ws.AddDebugLine("Allocating memory");
    ws.activeImage = 0;
    const bool loaded = LoadFileImage(ws, path);
    if (loaded) {
        // Nothing of the previous container stays.
        FreeItemRecords(ws);
        for (auto& list : ws.BlockRefList)
            list.Clear();
        ws.BshList = {kBshListHeader};
        ws.zoomDataBase = {0, 0, 0};
        SetupContainerGrids(ws);
        ws.autoCheck = options.autoCheck;
        LoadColourTables(ws);
        BuildItemTable(ws);
    }
    if (options.writeSettings)
        WriteSettings(ws, true);
    ws.currentItem = nullptr;
    ws.containerBusy = false;
    return loaded;
}

}  // namespace gw
