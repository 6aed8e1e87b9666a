#pragma once
// Opening a container: loading it, the colour tables, the item table (one record and one
// AnlagenGrid row per item, every chunk parsed) and the zoom data bases behind the items.
#include <cstdint>
#include <filesystem>

#include "core/Errors.h"

namespace gw {

class Workspace;

// A file that cannot be a container (no ANLAGEN tag).
class ContainerError : public GildwerkError {
  public:
    using GildwerkError::GildwerkError;
};

inline constexpr int kAnlagenGridCols = 9;

// Column counts, tags (0, 3, 6) and title rows of AnlagenGrid, ShadowsGrid, EffectsGrid and
// ColourGrid; the titles come from MainStrings when it holds them. Data rows are dropped.
void SetupContainerGrids(Workspace& ws);

// The rows AnlagenGrid needs (items + 1); resets the main progress bar to that maximum.
int32_t CountItems(Workspace& ws);

// The scan over all items; the colour tables have been read before. Errors end the scan at
// the current item with a message naming the item and the file position; the rows and records
// built so far stay.
void BuildItemTable(Workspace& ws);

struct TOpenOptions {
    bool autoCheck = true;      // the AutoCheck box at open time
    bool writeSettings = true;  // remember the container in Gildwerk.ini (the GUI)
};

// The open command without its dialog: containerBusy, load, colour tables, item table, zoom
// data bases, settings. Everything the previous container left (records, grids, lists,
// colour tables) is replaced. Returns false when the file does not exist (message shown);
// throws GildwerkError when the open ends at bad data (containerBusy then stays set).
bool OpenContainer(Workspace& ws, const std::filesystem::path& path,
                   const TOpenOptions& options = {});

}  // namespace gw
