#pragma once
// The item parser: reads the 23 chunk kinds of the current item into its record, matches the
// type texts against the type lists and fills columns 1, 2 and 5 .. 8 of AnlagenGrid.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Text.h"

namespace gw {

class Workspace;
struct TItemRecord;
struct TGraphicsScan;

// The state of the item scan that ParseChunk reads and moves.
struct TScanState {
    int32_t scanPos = 0;                // where the chunk searches of the current item start
    int row = 0;                        // the current item's row of AnlagenGrid
    TGraphicsScan* graphics = nullptr;  // kept across items by BuildItemTable
};

// Reads chunk kind k (1 .. 23, named `name`) of ws.currentItem if it lies before itemEnd.
// Errors carry the chunk's name and position.
void ParseChunk(Workspace& ws, TScanState& scan, int64_t itemEnd, int k, std::string_view name);

// The first line of list that begins with text (an empty text matches no line), or -1.
int FindTypeLine(const TextList& list, std::string_view text);

// Zero-terminated text of containerImage at pos: at most maxKeep bytes are returned. A text
// that runs to the end of the image without a zero byte is a RangeError (as with ReadZString),
// unless maxKeep bytes were read before.
std::string ReadZText(const Workspace& ws, int64_t pos, size_t maxKeep);
// Length of the zero-terminated text of containerImage at pos (RangeError without a zero).
int64_t ZTextLength(const Workspace& ws, int64_t pos);

// Rethrows the exception being handled with prefix in front of its message, keeping its type.
[[noreturn]] void RethrowWithContext(const std::string& prefix);

}  // namespace gw
