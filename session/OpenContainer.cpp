#include "session/OpenContainer.h"

#include <string>

#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Primitives.h"
#include "core/Settings.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "graphics/TextureBlocks.h"
#include "session/Startup.h"
#include "session/Workspace.h"

namespace gw {

namespace {

constexpr int kColourGridCols = 6;

void SetupGrid(const TTextLists& texts, TStringGrid& grid, int cols, int tag, int firstTitle) {
    grid.SetSize(cols, 1);
    grid.tag = tag;
    const auto& main = texts.MainStrings;
    for (int c = 0; c < cols; ++c) {
        const auto line = static_cast<size_t>(firstTitle + c);
        grid.Cell(c, 0) = line < main.size() ? main[line] : std::string();
    }
}

}  // namespace

void SetupContainerGrids(Workspace& ws) {
    SetupGrid(ws.texts, ws.container.AnlagenGrid, kAnlagenGridCols, 0, 51);
    SetupGrid(ws.texts, ws.graphics.ShadowsGrid, kShadowsGridCols, 3, 335);
    SetupGrid(ws.texts, ws.graphics.EffectsGrid, kEffectsGridCols, 6, 335);
    SetupGrid(ws.texts, ws.graphics.ColourGrid, kColourGridCols, 0, 41);
}

bool OpenContainer(Workspace& ws, const std::filesystem::path& path, const TOpenOptions& options) {
    ws.container.containerBusy = true;
    ws.settings.paths.anlagen = PathToUtf8(path);
    ws.AddDebugLine("Allocating memory");
    ws.files.activeImage = 0;
    const bool loaded = LoadFileImage(ws.files, ws.Host(), ws.texts, path);
    if (loaded) {
        // Nothing of the previous container stays.
        FreeItemRecords(ws.container);
        ws.graphics.EffectList.clear();
        for (auto& list : ws.container.BlockRefList)
            list.Clear();
        ws.graphics.BshList = {kBshListHeader};
        ws.container.zoomDataBase = {0, 0, 0};
        SetupContainerGrids(ws);
        ws.graphics.autoCheck = options.autoCheck;
        LoadColourTables(ws.ForGraphics());
        TGraphicsScan graphics(ws.ForGraphics());
        BuildItemTable(ws.files, ws.texts, ws.container, ws.Host(), &graphics);
    }
    if (options.writeSettings)
        WriteSettings(ws.settings, true);
    ws.container.currentItem = nullptr;
    ws.container.containerBusy = false;
    return loaded;
}

}  // namespace gw
