#pragma once
// Finding a text in the active file: every position (ListOccurrences, for FoundBox), the bytes
// behind it in every item of the container (ShowItemOccurrences) or at every position in a
// chosen file (ShowFileOccurrences), for ListMemo.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/ContainerState.h"
#include "core/StringGrid.h"
#include "hexview/LineSink.h"

namespace gw {

// Occurrences starting less than this many bytes after a listed one are not listed.
inline constexpr int64_t kFoundSkip = 20;
// The shortest search texts the two listings accept.
inline constexpr size_t kMinItemSearchText = 3;
inline constexpr size_t kMinFileSearchText = 2;
// Characters of the title in the "Title only" form.
inline constexpr int kTitleWidth = 28;

// Every position where text starts, each kFoundSkip or more bytes behind the previous one, as
// decimal numbers, then "Found " and their count. Returns the count.
int64_t ListOccurrences(std::span<const uint8_t> data, std::string_view text, TLineSink& FoundBox);

// The line forms of the two listings.
struct TOccurrenceForm {
    bool titleOnly = false;   // TextCheckBox ("Title only")
    bool withText = false;    // WithTextCheckBox ("With text")
    int32_t lineLength = 36;  // LineLengthSpin: bytes per line
    int32_t padding = 0;      // PaddingSpin: the bytes start this far behind the hit
};

// For every item row of AnlagenGrid whose item holds text between its ENTRY tag and its end,
// one line: the ID (and with "Title only" the title, 28 characters), the lineLength bytes from
// the hit + padding, and their characters. The row's item is its record in itemList (the first
// record with the row's ID when the row's own record has another); a row without an ID (one an
// interrupted open did not reach) or without a record is left out. A read outside the
// container ends the listing with a RangeError; the lines before it have been handed to the
// sink. Returns false, doing nothing, when text is shorter than kMinItemSearchText.
bool ShowItemOccurrences(std::span<const uint8_t> container, const TStringGrid& AnlagenGrid,
                         const TItemList& itemList, std::string_view text,
                         const TOccurrenceForm& form, TLineSink& ListMemo);

// For every position where text starts, 2 or more bytes behind the previous one: the position
// padded to 8 characters, the lineLength bytes from the hit + padding and, with "With text",
// their characters. Errors as above. Returns false, doing nothing, when text is shorter than
// kMinFileSearchText.
bool ShowFileOccurrences(std::span<const uint8_t> file, std::string_view text,
                         const TOccurrenceForm& form, TLineSink& ListMemo);

// The text cut to its first width UTF-8 characters, or padded with blanks on the right to them.
std::string FitUtf8(std::string_view text, int width);

}  // namespace gw
