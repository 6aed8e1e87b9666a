#pragma once
// The hex list of the hex window (ShowHexDump) and the byte formatting the occurrence listings
// share with it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hexview/LineSink.h"

namespace gw {

struct THexDumpParams {
    int32_t hexStart = 0;        // position of the first byte of the list
    int32_t hexLineLength = 32;  // bytes per line
    int32_t hexLineCount = 32;   // lines at most
    int32_t padding = 0;         // PaddingSpin: every line holds hexLineLength + padding bytes
                                 // and overlaps the next one by padding bytes
};

// Line i starts at s = i * hexLineLength + hexStart + padding: s as 8 upper-case hex digits,
// ": ", each byte as two hex digits and a blank, two blanks, and each byte as itself when it
// is 32 .. 127, else ".". Bytes at or behind the end of data are left out, and the line that
// reaches the end is the last; so a start at or behind the end gives one line with only its
// position. At most hexLineCount lines. A line starting in front of the data is a RangeError;
// the lines before it have been handed to the sink. Lines go to the sink in large blocks.
void ShowHexDump(std::span<const uint8_t> data, const THexDumpParams& params, TLineSink& ListMemo);

// The start position typed into SearchEdit or chosen in FoundBox: a decimal int32 (an optional
// sign, then digits), 0 for an empty text. Anything else is a ConversionError.
int32_t HexStartFromText(std::string_view text);

// Appends the count bytes at data[at ..] as two upper-case hex digits and a blank each. A byte
// outside data is a RangeError (nothing is appended then).
void AppendHexPairs(std::string& line, std::span<const uint8_t> data, int64_t at, int64_t count);
// Appends the same bytes as themselves when 32 .. 127, else ".".
void AppendHexChars(std::string& line, std::span<const uint8_t> data, int64_t at, int64_t count);

}  // namespace gw
