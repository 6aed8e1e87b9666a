#pragma once
// The item table of a container: one record and one AnlagenGrid row per item, every chunk
// parsed, and the zoom data bases behind the items.
#include <cstdint>
#include <vector>

#include "core/Errors.h"

namespace gw {

class IHost;
class IHouseGraphicsReader;
struct TContainerState;
struct TFileImages;
struct TTextLists;

// A file that cannot be a container (no ANLAGEN tag).
class ContainerError : public GildwerkError {
  public:
    using GildwerkError::GildwerkError;
};

inline constexpr int kAnlagenGridCols = 9;

// Reading the items of an open ahead on other threads.
struct TReadAheadOptions {
    int threads = 0;     // threads reading ahead besides the scan's own; 0: none
    int minItems = 256;  // a container with fewer items is read by the scan alone
    // Off: the scan's thread, too, reads every item as one read ahead and publishes it (for
    // tests: every item then takes that way, with or without other threads).
    bool scanReadsInline = true;
};

// The first "ENTRY" starting in [q, end) of data, or -1, with every "TEXTURES" starting in
// front of it appended to textures in order; the stretch is scanned by `parts` threads at once
// (one: by this thread alone), which take it in `pieces` pieces (0: pieces of a few megabytes,
// at least one per thread). data must hold 7 bytes behind end.
int64_t ScanForEntryInParts(const uint8_t* data, int64_t q, int64_t end, int64_t parts,
                            std::vector<int32_t>& textures, int64_t pieces = 0);

// The rows AnlagenGrid needs (items + 1); resets the main progress bar to that maximum.
int32_t CountItems(const TFileImages& files, IHost& host);

// The scan over all items of the loaded container; the colour tables have been read before.
// Each item's HAEUSER chunk goes to graphics (not read without one). Errors end the scan at the
// current item with a message naming the item and the file position; the rows and records built
// so far stay.
// With keepRecords false, every item is parsed into one record that is reused for the next
// (itemList stays empty): the grids, lists, messages and the memory budget come out the same,
// for a caller that needs only those.
// readAhead: items may be read ahead on other threads; everything the scan builds, reports and
// charges stays as without.
void BuildItemTable(const TFileImages& files, const TTextLists& texts, TContainerState& container,
                    IHost& host, IHouseGraphicsReader* graphics, bool keepRecords = true,
                    const TReadAheadOptions& readAhead = {});

}  // namespace gw
