// The listings of the hex window on any file and any settings: the hex list, the found
// positions, the occurrences in the file and, when the file opens as a container, in its items
// and the chunk overview. The hex list and the found positions must equal what a plain
// byte-by-byte reference makes; every listing may end only with a GildwerkError.
//
// Input: a flags byte (bit 0 opens with AutoCheck, bit 1 "Title only", bit 2 "With text", bit 3
// opens the file as a container, which is slow, so that most inputs test the listings alone), the
// line length, the padding, the line count, the hex start (int32, little-endian), the length
// of the search text (modulo 33) and the text, then the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "core/Errors.h"
#include "core/Text.h"
#include "fuzz/FuzzSupport.h"
#include "hexview/HexListing.h"
#include "hexview/LineSink.h"
#include "hexview/Occurrences.h"
#include "hexview/Statistics.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"

namespace gw {
namespace {

constexpr size_t kHeaderSize = 9;

struct TInput {
    bool autoCheck = false;
    bool open = false;
    TOccurrenceForm form;
    THexDumpParams hex;
    std::string_view text;
    std::span<const uint8_t> file;
};

bool ParseInput(const uint8_t* bytes, size_t size, TInput& in) {
    if (size < kHeaderSize)
        return false;
    in.autoCheck = (bytes[0] & 1) != 0;
    in.open = (bytes[0] & 8) != 0;
    in.form.titleOnly = (bytes[0] & 2) != 0;
    in.form.withText = (bytes[0] & 4) != 0;
    in.form.lineLength = bytes[1];
    in.form.padding = bytes[2] % 64;
    in.hex.hexLineLength = bytes[1];
    in.hex.padding = in.form.padding;
    in.hex.hexLineCount = bytes[3];
    in.hex.hexStart = static_cast<int32_t>(static_cast<uint32_t>(bytes[4]) | bytes[5] << 8 |
                                           bytes[6] << 16 | static_cast<uint32_t>(bytes[7]) << 24);
    const size_t textSize = std::min<size_t>(bytes[8] % 33, size - kHeaderSize);
    in.text = fuzz::AsText(bytes + kHeaderSize, textSize);
    in.file = {bytes + kHeaderSize + textSize, size - kHeaderSize - textSize};
    return true;
}

// The hex list made byte by byte: the lines, and whether it ends with a RangeError.
TextList ReferenceHexDump(std::span<const uint8_t> data, const THexDumpParams& p, bool& error) {
    TextList lines;
    error = false;
    const auto size = static_cast<int64_t>(data.size());
    const int64_t perLine = int64_t{p.hexLineLength} + p.padding;
    for (int64_t i = 0; i < p.hexLineCount; ++i) {
        const int64_t s = i * p.hexLineLength + p.hexStart + p.padding;
        if (s < 0) {
            error = true;
            break;
        }
        char position[32];
        std::snprintf(position, sizeof position, "%08llX", static_cast<unsigned long long>(s));
        std::string hex, shown;
        for (int64_t k = 0; k < perLine && s + k < size; ++k) {
            const uint8_t b = data[static_cast<size_t>(s + k)];
            char pair[4];
            std::snprintf(pair, sizeof pair, "%02X ", b);
            hex += pair;
            shown += b >= 32 && b <= 127 ? static_cast<char>(b) : '.';
        }
        lines.push_back(std::string(position) + ": " + hex + "  " + shown);
        // A line that starts at or behind the end, or reaches it, is the last.
        if (s >= size || s + perLine > size)
            break;
    }
    return lines;
}

void CheckHexDump(const TInput& in) {
    TextList lines;
    TTextListSink sink(lines);
    bool error = false;
    try {
        ShowHexDump(in.file, in.hex, sink);
    } catch (const RangeError&) {
        error = true;
    }
    bool referenceError = false;
    const TextList expected = ReferenceHexDump(in.file, in.hex, referenceError);
    if (error != referenceError)
        fuzz::Violation("the hex list ends with an error where the reference does",
                        error ? "it ends with one" : "it ends without one");
    if (lines != expected) {
        size_t i = 0;
        while (i < lines.size() && i < expected.size() && lines[i] == expected[i])
            ++i;
        fuzz::Violation("the hex list equals the byte-by-byte reference",
                        "line " + std::to_string(i) + " of " + std::to_string(lines.size()) +
                            " / " + std::to_string(expected.size()));
    }
}

// Every start of text, each at least skip bytes behind the previous one.
std::vector<int64_t> ReferenceHits(std::span<const uint8_t> data, std::string_view text,
                                   int64_t skip) {
    std::vector<int64_t> hits;
    const std::string_view hay = fuzz::AsText(data.data(), data.size());
    for (size_t p = hay.find(text); p != std::string_view::npos;
         p = hay.find(text, p + static_cast<size_t>(skip)))
        hits.push_back(static_cast<int64_t>(p));
    return hits;
}

void CheckFoundPositions(const TInput& in) {
    TextList lines;
    TTextListSink sink(lines);
    int64_t n = 0;
    try {
        n = ListOccurrences(in.file, in.text, sink);
    } catch (const GildwerkError&) {
        if (!in.text.empty())
            throw;  // only an empty search text is refused
        return;
    }
    const std::vector<int64_t> hits = ReferenceHits(in.file, in.text, kFoundSkip);
    TextList expected;
    for (int64_t pos : hits)
        expected.push_back(std::to_string(pos));
    expected.push_back("Found " + std::to_string(hits.size()));
    if (lines != expected || n != static_cast<int64_t>(hits.size()))
        fuzz::Violation("the found positions equal the byte-by-byte search",
                        std::to_string(n) + " / " + std::to_string(hits.size()));
}

void CheckFileOccurrences(const TInput& in) {
    TextList lines;
    TTextListSink sink(lines);
    try {
        if (!ShowFileOccurrences(in.file, in.text, in.form, sink))
            return;
    } catch (const GildwerkError&) {
        return;
    }
    const size_t hits = ReferenceHits(in.file, in.text, 2).size();
    if (lines.size() != hits)
        fuzz::Violation("the file listing has a line per occurrence",
                        std::to_string(lines.size()) + " / " + std::to_string(hits));
}

// The container listings of a file that opens.
void CheckContainerListings(const TInput& in) {
    Workspace ws;
    test::InitTestWorkspace(ws);
    try {
        test::OpenContainerBytes(ws, fuzz::ScratchDir() / "Anlagen.dat",
                                 fuzz::AsText(in.file.data(), in.file.size()), in.autoCheck);
    } catch (const GildwerkError&) {
        return;
    }
    const auto& c = ws.container;
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(in.file.data()),
                                        in.file.size());
    TextList lines;
    TTextListSink sink(lines);
    try {
        ShowBigStatistics(data, c.AnlagenGrid, sink);
        const std::string last = "Numitems  " + std::to_string(c.AnlagenGrid.RowCount() - 1);
        if (lines.empty() || lines.back() != last)
            fuzz::Violation("the overview ends with the item count",
                            lines.empty() ? "no lines" : lines.back());
    } catch (const GildwerkError&) {
    }
    lines.clear();
    try {
        ShowItemOccurrences(data, c.AnlagenGrid, c.itemList, in.text, in.form, sink);
    } catch (const GildwerkError&) {
    }
}

}  // namespace
}  // namespace gw

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gw;
    TInput in;
    if (!ParseInput(data, size, in))
        return 0;
    CheckHexDump(in);
    CheckFoundPositions(in);
    CheckFileOccurrences(in);
    if (in.open)
        CheckContainerListings(in);
    try {
        const int32_t start = HexStartFromText(in.text);
        if (HexStartFromText(std::to_string(start)) != start)
            fuzz::Violation("a start position reads back", std::to_string(start));
    } catch (const ConversionError&) {
    }
    return 0;
}
