#pragma once
// Opening a container: loading it, the colour tables, the item table with every item's chunks
// and graphics, the zoom data bases and the settings.
#include <filesystem>
#include <optional>

#include "core/Container.h"

namespace gw {

class Workspace;

struct TOpenOptions {
    bool autoCheck = true;      // the AutoCheck box at open time
    bool writeSettings = true;  // remember the container in Gildwerk.ini (the GUI)
    // With writeSettings: a loaded container also goes first in the window's list of recently
    // opened files, in the same write.
    bool rememberRecent = false;
    // Keep the item records (itemList). A caller that only reads the grids and lists may do
    // without them: they are then parsed one at a time and not kept.
    bool keepRecords = true;
    // Build the shadow and effect grids, BshList, EffectList and the block references. A caller
    // that reads only the item grid or the colour grid may do without them: they then stay
    // empty, and every other grid, line and message is the same.
    bool graphicsLists = true;
    // Reading the items ahead on other threads; none given: one thread for each further core
    // this process may use, at most three.
    std::optional<TReadAheadOptions> readAhead = std::nullopt;
};

// Refuses a file that cannot be a building container, as it holds no ANLAGEN tag (the open
// would end at once with an empty item table), with a ContainerError before anything of the
// open container is discarded. A missing file passes: the load reports it.
void CheckContainerFile(const std::filesystem::path& path);

// Column counts, tags (0, 3, 6) and title rows of AnlagenGrid, ShadowsGrid, EffectsGrid and
// ColourGrid; the titles come from MainStrings when it holds them. Data rows are dropped.
void SetupContainerGrids(Workspace& ws);

// The open command without its dialog: containerBusy, load, colour tables, item table, zoom
// data bases, settings. Everything the previous container left (records, grids, lists,
// colour tables) is replaced, after CheckContainerFile let the file pass. Returns false when the
// file does not exist (message shown); throws GildwerkError when the open ends at bad data
// (containerBusy then stays set).
bool OpenContainer(Workspace& ws, const std::filesystem::path& path,
                   const TOpenOptions& options = {});

}  // namespace gw
