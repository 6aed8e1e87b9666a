#pragma once
// The item parser: reads the 23 chunk kinds of the current item into its record by their
// descriptions (core/ChunkKinds.h), matches the type texts against the type lists and fills
// columns 1, 2 and 5 .. 8 of AnlagenGrid.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Text.h"

namespace gw {

class TOpenBudget;
class TStringGrid;
struct TChunkDesc;
struct TContainerState;
struct TFileImages;
struct TItemRecord;
struct TTextLists;

// What the graphics of an item read ahead on another thread would have added to the open's
// shared lists (grid rows, list lines, block references, debug lines): held back until the
// scan reaches the item.
class IHeldGraphics {
  public:
    virtual ~IHeldGraphics() = default;
};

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

    // Reading items ahead on other threads. NewReadAhead gives a reader for one such thread:
    // it writes only the item, the grid of `local` (whose row the scan names) and what it holds
    // back, which TakeHeld hands over after each item (nullptr: nothing held). None (nullptr):
    // this reader cannot read ahead.
    virtual std::unique_ptr<IHouseGraphicsReader> NewReadAhead(TContainerState& /*local*/) {
        return nullptr;
    }
    virtual std::unique_ptr<IHeldGraphics> TakeHeld() { return nullptr; }
    // On the scan's thread, in item order: Publish adds what was held back for item to the
    // shared lists and charges it, as ReadHouseGraphics would have; PublishBytesBound is at
    // least what it would charge now, the block references it adds included.
    virtual int64_t PublishBytesBound(const IHeldGraphics& /*held*/) const { return 0; }
    virtual void Publish(IHeldGraphics& /*held*/, const TItemRecord& /*item*/) {}
};

// The state of the item scan that ParseChunk reads and moves.
struct TScanState {
    int32_t scanPos = 0;                       // where the chunk searches of the current item start
    int row = 0;                               // the current item's row of AnlagenGrid
    IHouseGraphicsReader* graphics = nullptr;  // HAEUSER is not read without one
};

// The lines of the type lists the chunks are matched against, grouped by their first byte, so
// that FindTypeLine looks only at the lines that can begin with the text. Made from the lists as
// they are; a list changed afterwards needs a new index.
class TTypeLineIndex {
  public:
    explicit TTypeLineIndex(const TTextLists& texts);
    // FindTypeLine(list, text), for a list of the index; other lists are searched line by line.
    int Find(const TextList& list, std::string_view text) const;

  private:
    struct TByFirstByte {
        const TextList* list;
        std::array<uint32_t, 257> from{};  // the lines beginning with byte b: lines[from[b] ..
        std::vector<int> lines;            // from[b + 1]), in list order
    };
    std::vector<TByFirstByte> lists_;
};

// What the parser reads besides the item (the container image, the type lists) and the grid it
// fills.
struct TParseContext {
    const TFileImages& files;
    const TTextLists& texts;
    TStringGrid& AnlagenGrid;
    const TTypeLineIndex* typeLines = nullptr;  // none: the lists are searched line by line
};

// Reads the chunk of the described kind, found by name (the kind's line of IDENTIFIERS.txt), if
// it lies before itemEnd, and moves the scan position on. Errors carry the chunk's name and
// position.
void ParseChunk(const TParseContext& ctx, TItemRecord& item, TScanState& scan, int64_t itemEnd,
                const TChunkDesc& chunk, std::string_view name);

// The ENTRY group of the item whose ENTRY tag is at pos: position, size, Integer1 and ID.
void ReadItemEntry(const TFileImages& files, int32_t pos, TItemRecord& item);

// The rest of the item whose ENTRY group has been read: its ID into column 0 of its row
// (scan.row), the check that it ends inside the loaded file, and its 23 chunk kinds in order,
// with the chunk searches starting at its ENTRY tag. Returns the item's end.
int64_t ParseItemChunks(const TParseContext& ctx, TItemRecord& item, TScanState& scan);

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
