/*
 * Checks the hex listing down to the single character: the position in eight hex digits, the bytes
 * as pairs, then the bytes as characters. Dump collects what ShowHexDump sends to a RecordingSink,
 * so most cases simply compare lists of lines. A start behind the data still gives one line, but a
 * start in front of it is a RangeError. HexStartFromText turns typed text into such a start, and
 * the Append functions build the two halves of a line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "core/Errors.h"
#include "hexview/HexListing.h"
#include "tests/hexview/HexTestSupport.h"

namespace gw {
namespace {

using namespace std::string_literals;
using test::Span;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The arguments follow the order of the dump parameters: start, bytes a line, number of lines,
// padding. Each call has its own sink, so no lines carry over from one case to the next.
TextList Dump(std::string_view data, int32_t start, int32_t length, int32_t count,
              int32_t padding = 0) {
    test::RecordingSink sink;
    ShowHexDump(Span(data), {start, length, count, padding}, sink);
    return sink.lines;
}

TEST(ShowHexDump, LineForm) {
    const std::string data = std::string(16, 'z') + "AB\nzz";
    EXPECT_THAT(Dump(data, 16, 3, 1), ElementsAre("00000010: 41 42 0A   AB."));
    // Characters 32 .. 127 stand for themselves, everything else is ".".
    const std::string bytes = "\x1F\x20\x7E\x7F\x80\xFF\x00"s;
    EXPECT_THAT(Dump(bytes, 0, 7, 1), ElementsAre("00000000: 1F 20 7E 7F 80 FF 00   . ~\x7F..."));
}

// Line i starts at start + padding + i * length and holds length + padding bytes, cut off at the
// end of the data. The listing stops after count lines, or after the first line that would reach
// past the end. A line ending exactly at byte 40 does not reach past it, so an empty line at 0x28
// follows. In the last check below, lines of 0 bytes stand at 0, 8 and 16, and 16 is the first
// position past the 10 bytes.
TEST(ShowHexDump, GeometryAndEndOfData) {
    std::string data;
    for (int i = 0; i < 40; ++i)
        data += static_cast<char>('a' + i % 26);
    struct Case {
        const char* what;
        int32_t start, length, count, padding;
        std::vector<std::string> expected;
    };
    // Positions can exceed a signed 32-bit number: 2147483647 + 63 is printed as 8000003E, so the
    // sum has to be formed in a wider type.
    const Case cases[] = {
        {"full lines, then the line that reaches the end",
         0,
         16,
         10,
         0,
         {"00000000: 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70   abcdefghijklmnop",
          "00000010: 71 72 73 74 75 76 77 78 79 7A 61 62 63 64 65 66   qrstuvwxyzabcdef",
          "00000020: 67 68 69 6A 6B 6C 6D 6E   ghijklmn"}},
        {"a line ending at the last byte is followed by one with only the position",
         8,
         16,
         10,
         0,
         {"00000008: 69 6A 6B 6C 6D 6E 6F 70 71 72 73 74 75 76 77 78   ijklmnopqrstuvwx",
          "00000018: 79 7A 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 6E   yzabcdefghijklmn",
          "00000028:   "}},
        {"the line count",
         0,
         8,
         2,
         0,
         {"00000000: 61 62 63 64 65 66 67 68   abcdefgh",
          "00000008: 69 6A 6B 6C 6D 6E 6F 70   ijklmnop"}},
        {"no lines asked for", 0, 8, 0, 0, {}},
        {"padding: lines start 2 further on, hold 18 bytes and overlap",
         0,
         16,
         3,
         2,
         {"00000002: 63 64 65 66 67 68 69 6A 6B 6C 6D 6E 6F 70 71 72 73 74   "
          "cdefghijklmnopqrst",
          "00000012: 73 74 75 76 77 78 79 7A 61 62 63 64 65 66 67 68 69 6A   "
          "stuvwxyzabcdefghij",
          "00000022: 69 6A 6B 6C 6D 6E   ijklmn"}},
        {"a start at the end: one line with only the position", 40, 16, 10, 0, {"00000028:   "}},
        {"a start behind the end", 1000, 16, 10, 0, {"000003E8:   "}},
        {"padding taking the start behind the end", 30, 8, 10, 20, {"00000032:   "}},
        {"the largest start with padding", 2147483647, 8, 10, 63, {"8000003E:   "}},
        {"negative padding: fewer bytes a line",
         3,
         8,
         2,
         -3,
         {"00000000: 61 62 63 64 65   abcde", "00000008: 69 6A 6B 6C 6D   ijklm"}},
    };
    for (const auto& c : cases)
        EXPECT_THAT(Dump(data, c.start, c.length, c.count, c.padding), ElementsAreArray(c.expected))
            << c.what;
    // Lines that hold no byte stop at the end of the data all the same.
    EXPECT_THAT(Dump("abcdefghij", 8, 8, 1000, -8),
                ElementsAre("00000000:   ", "00000008:   ", "00000010:   "));
}

TEST(ShowHexDump, ALineInFrontOfTheDataIsARangeError) {
    test::RecordingSink sink;
    // The padding moves the first line to position -1. The check comes before any output, which is
    // why the sink stays empty.
    EXPECT_THROW(ShowHexDump(Span("abcdefgh"), {0, 8, 4, -1}, sink), RangeError);
    EXPECT_TRUE(sink.lines.empty());
    EXPECT_THROW(ShowHexDump(Span("abcdefgh"), {-8, 8, 4, 0}, sink), RangeError);
}

// A long list goes to the sink in blocks of whole lines, and equals a line-by-line formatting.
TEST(ShowHexDump, LongListInBlocksOfWholeLines) {
    std::string data(3'000'000, '\0');
    // The term i / 251 shifts the pattern as it goes on, so lines do not simply repeat every 256
    // bytes and a misplaced block would show up.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    test::RecordingSink sink;
    const THexDumpParams params{5, 32, 1'000'000, 1};
    ShowHexDump(Span(data), params, sink);
    // The first line starts at 5 + 1 = 6 and the step is 32, so 2999994 / 32 + 1 = 93750 lines are
    // expected. The data ends long before the requested million lines.
    const size_t expectedLines = (data.size() - 6) / 32 + 1;
    ASSERT_EQ(sink.lines.size(), expectedLines);
    EXPECT_GT(sink.blockSizes.size(), 3u);
    EXPECT_FALSE(sink.progress.empty());
    for (size_t i :
         {size_t{0}, size_t{1}, expectedLines / 2, expectedLines - 2, expectedLines - 1}) {
        const int64_t s = static_cast<int64_t>(i) * 32 + 6;
        // A line holds 32 + 1 = 33 bytes with a step of 32, so its last byte appears again at the
        // start of the next line. The final line starts at 2999974 and has only 26 bytes left.
        const int64_t n = std::min<int64_t>(33, static_cast<int64_t>(data.size()) - s);
        std::string line = fmt::format("{:08X}: ", s);
        std::string chars = "  ";
        for (int64_t k = 0; k < n; ++k) {
            const auto b = static_cast<uint8_t>(data[static_cast<size_t>(s + k)]);
            line += fmt::format("{:02X} ", b);
            chars += b >= 32 && b <= 127 ? static_cast<char>(b) : '.';
        }
        EXPECT_EQ(sink.lines[i], line + chars) << i;
    }
}

TEST(HexStartFromText, DecimalOrEmpty) {
    const std::pair<const char*, int32_t> good[] = {
        {"", 0}, {"0", 0}, {"581", 581}, {"-5", -5}, {"+12", 12}, {"2147483647", 2147483647}};
    for (const auto& [text, value] : good)
        EXPECT_EQ(HexStartFromText(text), value) << text;
    // The whole text has to be a number: leading spaces, trailing characters and a lone sign are
    // refused, and 2147483648 is one more than fits. "Found 3" has the form of the closing line of
    // ListOccurrences, which is no position either.
    for (const char* text : {"x", "12x", " 12", "1.5", "2147483648", "+", "-", "+-1", "Found 3"})
        EXPECT_THROW(HexStartFromText(text), ConversionError) << text;
}

TEST(HexPairs, BytesAndRangeCheck) {
    std::string line = "x";
    AppendHexPairs(line, Span("\x01\xAB"s), 0, 2);
    AppendHexChars(line, Span("\x01\xAB"s), 0, 2);
    EXPECT_EQ(line, "x01 AB ..");
    // Offset 1 plus 2 bytes ends behind the two bytes of data. The range is checked before
    // anything is appended, so the line is unchanged after both errors.
    EXPECT_THROW(AppendHexPairs(line, Span("ab"), 1, 2), RangeError);
    EXPECT_THROW(AppendHexChars(line, Span("ab"), -1, 1), RangeError);
    EXPECT_EQ(line, "x01 AB ..");
}

}  // namespace
}  // namespace gw
