#pragma once
// The item parser: reads the 23 chunk kinds of the current item into its record by their
// descriptions (core/ChunkKinds.h), matches the type texts against the type lists and fills
// columns 1, 2 and 5 .. 8 of AnlagenGrid.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Text.h"

namespace gw {

class TOpenBudget;
class TStringGrid;
struct TChunkDesc;
struct TFileImages;
struct TItemRecord;
struct TTextLists;

// Reads the graphics of an item's HAEUSER chunk: the open hands the graphics parser to the item
// scan through this, so that the scan needs to know nothing of graphics.
class IHouseGraphicsReader {
  public:
    virtual ~IHouseGraphicsReader() = default;
    // housePos is the HAEUSER tag; row the item's row of AnlagenGrid. The graphics lie inside
    // the item (below item.entry.End()).
    virtual void ReadHouseGraphics(TItemRecord& item, int32_t housePos, int row) = 0;
    // The budget of the open, to which the reader charges the grid rows and list lines it adds
    // (the scan charges the records); the scan sets it for its run and clears it at the end.
    virtual void UseBudget(TOpenBudget* budget) = 0;
};

// The state of the item scan that ParseChunk reads and moves.
struct TScanState {
    int32_t scanPos = 0;                       // where the chunk searches of the current item start
    int row = 0;                               // the current item's row of AnlagenGrid
    IHouseGraphicsReader* graphics = nullptr;  // HAEUSER is not read without one
};

// What the parser reads besides the item (the container image, the type lists) and the grid it
// fills.
struct TParseContext {
    const TFileImages& files;
    const TTextLists& texts;
    TStringGrid& AnlagenGrid;
};

// Reads the chunk of the described kind, found by name (the kind's line of IDENTIFIERS.txt), if
// it lies before itemEnd, and moves the scan position on. Errors carry the chunk's name and
// position.
void ParseChunk(const TParseContext& ctx, TItemRecord& item, TScanState& scan, int64_t itemEnd,
                const TChunkDesc& chunk, std::string_view name);

// The first line of list that begins with text (an empty text matches no line), or -1.
int FindTypeLine(const TextList& list, std::string_view text);

// Zero-terminated text of containerImage at pos: at most maxKeep bytes are returned. A text
// that runs to the end of the image without a zero byte is a RangeError (as with ReadZString),
// unless maxKeep bytes were read before.
std::string ReadZText(const TFileImages& files, int64_t pos, size_t maxKeep);
// Length of the zero-terminated text of containerImage at pos (RangeError without a zero).
int64_t ZTextLength(const TFileImages& files, int64_t pos);

// Rethrows the exception being handled with prefix in front of its message, keeping its type.
[[noreturn]] void RethrowWithContext(const std::string& prefix);

}  // namespace gw
