#include "session/OpenContainer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Cores.h"
#include "core/Primitives.h"
#include "core/Settings.h"
#include "core/WindowSettings.h"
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

void CheckContainerFile(const std::filesystem::path& path) {
    std::optional<TInputFile> file = OpenInputFile(path);
    if (!file)
        return;  // a missing file: the load says so in its own words
    // Read in blocks, not mapped: a file shortened meanwhile must not end the program. The
    // blocks overlap by a tag's length less one, so no tag is missed at a block's edge.
    constexpr std::string_view kTag = "ANLAGEN";
    constexpr size_t kOverlap = kTag.size() - 1;
    // The tag lies near the start of a container: a small block finds it without filling
    // more fresh memory than needed.
    constexpr size_t kBlock = size_t{64} << 10;
    std::vector<char> buffer(kBlock + kOverlap);
    size_t kept = 0;
    for (;;) {
        const ssize_t n = ::read(file->Fd(), buffer.data() + kept, kBlock);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError("Cannot read file " + PathToUtf8(path) + ": " + std::strerror(errno));
        }
        const std::string_view bytes(buffer.data(), kept + static_cast<size_t>(n));
        if (bytes.find(kTag) != std::string_view::npos)
            return;
        if (n == 0)
            break;
        kept = std::min(kOverlap, bytes.size());
        std::memmove(buffer.data(), bytes.data() + bytes.size() - kept, kept);
    }
    throw ContainerError("Not a container: no ANLAGEN tag in " + PathToUtf8(path) +
                         ". The open container stays as it is.");
}

void SetupContainerGrids(Workspace& ws) {
    SetupGrid(ws.texts, ws.container.AnlagenGrid, kAnlagenGridCols, 0, 51);
    SetupGrid(ws.texts, ws.graphics.ShadowsGrid, kShadowsGridCols, 3, 335);
    SetupGrid(ws.texts, ws.graphics.EffectsGrid, kEffectsGridCols, 6, 335);
    SetupGrid(ws.texts, ws.graphics.ColourGrid, kColourGridCols, 0, 41);
}

bool OpenContainer(Workspace& ws, const std::filesystem::path& path, const TOpenOptions& options) {
    CheckContainerFile(path);
    ws.container.containerBusy = true;
    ws.settings.paths.anlagen = PathToUtf8(path);
    // What the window remembers once the open is done: the container goes first in the list
    // of recent files where it was loaded.
    auto windowAfter = [&](bool loaded) {
        TWindowSettings window = ReadWindowSettings(ws.settings);
        if (loaded && options.rememberRecent)
            AddRecentFile(window, PathToUtf8(path));
        return window;
    };
    // The settings file as a successful open leaves it is written and synced while the items
    // are read.
    std::optional<TWindowSettingsAhead> settingsAhead;
    if (options.writeSettings)
        settingsAhead.emplace(ws.settings, windowAfter(true));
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
        TGraphicsContext gx = ws.ForGraphics();
        gx.keepLists = options.graphicsLists;
        TGraphicsScan graphics(gx);
        TReadAheadOptions readAhead;
        readAhead.threads = std::min(UsableCores() - 1, 3);
        BuildItemTable(ws.files, ws.texts, ws.container, ws.Host(), &graphics, options.keepRecords,
                       options.readAhead.value_or(readAhead));
    }
    if (settingsAhead)
        settingsAhead->Write(ws.settings, windowAfter(loaded));
    ws.container.currentItem = nullptr;
    ws.container.containerBusy = false;
    return loaded;
}

}  // namespace gw
