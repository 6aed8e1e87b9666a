/*
 * Checks the searches that write their hits to a sink: ListOccurrences gives positions and a
 * count, ShowFileOccurrences shows the bytes at each hit, and ShowItemOccurrences does so for the
 * items in the rows of the grid. Lines are handed over as hits are found, so an error at a later
 * hit leaves the earlier lines in the sink. Both Show functions return false and write nothing if
 * the text is too short. FitUtf8 cuts or pads by characters, the way titles appear in the item
 * lines.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "hexview/Occurrences.h"
#include "hexview/SpanBytes.h"
#include "session/Workspace.h"
#include "tests/hexview/HexTestSupport.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

using namespace std::string_literals;
using test::Span;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Returns the closing "Found" line together with the positions, so an empty result still has one
// line.
TextList Found(std::string_view data, std::string_view text) {
    test::RecordingSink sink;
    ListOccurrences(Span(data), text, sink);
    return sink.lines;
}

TEST(ListOccurrences, PositionsTwentyApartThenTheCount) {
    // The replacement is as long as what it replaces, so the data stays 300 bytes long. The search
    // goes on 20 bytes behind a listed hit: after 140 it resumes at 160, which passes over 159.
    // The hit at 297 ends with the last byte and still counts, but "abcd" would need a byte 300.
    std::string data(300, '.');
    auto put = [&](size_t at) { data.replace(at, 3, "abc"); };
    for (size_t at : {100, 110, 119, 120, 140, 159, 297})
        put(at);
    // 110 and 119 lie less than 20 behind 100; 120 is the next one listed, 140 the one after.
    EXPECT_THAT(Found(data, "abc"), ElementsAre("100", "120", "140", "297", "Found 4"));
    EXPECT_THAT(Found(data, "ab"), ElementsAre("100", "120", "140", "297", "Found 4"));
    EXPECT_THAT(Found(data, "xyz"), ElementsAre("Found 0"));
    // A text whose last bytes would lie behind the end is not there.
    EXPECT_THAT(Found(data, "abcd"), ElementsAre("Found 0"));
    EXPECT_THAT(Found("", "abc"), ElementsAre("Found 0"));
    // With 25 letters, hits are listed at 0 and 20; the next search would begin at 40, behind the
    // end.
    EXPECT_THAT(Found("aaaaaaaaaaaaaaaaaaaaaaaaa", "a"), ElementsAre("0", "20", "Found 2"));
}

TEST(FitUtf8, CutOrPaddedToCharacters) {
    struct Case {
        std::string text;
        int width;
        std::string expected;
    };
    // The width counts characters, not bytes: "Bäckerei" cut to 6 keeps 7 bytes, and "äö" with
    // width 3 gets one space although it already has 4 bytes. The literals are split where a
    // letter or digit after an escape would be read as part of it.
    const Case cases[] = {
        {"Haus", 6, "Haus  "},
        {"B\xC3\xA4"
         "ckerei",
         6,
         "B\xC3\xA4"
         "cker"},  // "ä" is one character of two bytes
        {"\xC3\xA4\xC3\xB6", 3, "\xC3\xA4\xC3\xB6 "},
        {"\xE2\x82\xAC"
         "12",
         2,
         "\xE2\x82\xAC"
         "1"},
        {"", 3, "   "},
        {"abc", 3, "abc"},
        {"abcd", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitUtf8(c.text, c.width), c.expected) << c.text;
}

TEST(ShowFileOccurrences, LineForms) {
    // AB stands at 2, 4 and 9. The literal is split after \xFF because the digits that follow
    // would otherwise belong to the escape.
    const std::string data =
        "xxABAB\x01yyAB\xFF"
        "0123456789";
    struct Case {
        const char* what;
        TOccurrenceForm form;
        std::vector<std::string> expected;
    };
    // The position in a line is that of the hit, while the bytes start at hit + padding. Unlike in
    // ShowHexDump, the padding does not change how many bytes are shown: for the hit at 4, padding
    // 2 and length 2 show bytes 6 and 7, "01 79", and padding -2 shows bytes 2 and 3.
    const Case cases[] = {
        {"hex only; positions 2 or more apart",
         {false, false, 8, 0},
         {"       2 41 42 41 42 01 79 79 41  ", "       4 41 42 01 79 79 41 42 FF  ",
          "       9 41 42 FF 30 31 32 33 34  "}},
        {"with text",
         {false, true, 4, 0},
         {"       2 41 42 41 42  ABAB", "       4 41 42 01 79  AB.y",
          "       9 41 42 FF 30  AB.0"}},
        {"\"Title only\" means nothing for a file",
         {true, true, 4, 0},
         {"       2 41 42 41 42  ABAB", "       4 41 42 01 79  AB.y",
          "       9 41 42 FF 30  AB.0"}},
        {"padding",
         {false, true, 2, 2},
         {"       2 41 42  AB", "       4 01 79  .y", "       9 FF 30  .0"}},
        {"negative padding",
         {false, true, 2, -2},
         {"       2 78 78  xx", "       4 41 42  AB", "       9 79 79  yy"}},
    };
    for (const auto& c : cases) {
        test::RecordingSink sink;
        EXPECT_TRUE(ShowFileOccurrences(Span(data), "AB", c.form, sink));
        EXPECT_THAT(sink.lines, ElementsAreArray(c.expected)) << c.what;
    }
}

TEST(ShowFileOccurrences, ShortTextDoesNothingAndAReadPastTheEndKeepsTheLinesBefore) {
    test::RecordingSink sink;
    // One character is too short here, while the two of "AB" are enough.
    EXPECT_FALSE(ShowFileOccurrences(Span("aaaa"), "a", {}, sink));
    EXPECT_THAT(sink.lines, IsEmpty());
    // The data has 29 bytes and the second hit is at 22, so 8 bytes from there would end at 30.
    // Nothing is shortened as in a hex dump; the line is an error, and the line of the first hit
    // stays.
    const std::string data = "AB" + std::string(20, '-') + "AB" + std::string(5, '-');
    EXPECT_THROW(ShowFileOccurrences(Span(data), "AB", {false, false, 8, 0}, sink), RangeError);
    EXPECT_THAT(sink.lines, ElementsAre("       0 41 42 2D 2D 2D 2D 2D 2D  "));
    sink.lines.clear();
    // Padding -1 moves the very first hit, at 0, in front of the data, so no line is written
    // before the error.
    EXPECT_THROW(ShowFileOccurrences(Span(data), "AB", {false, false, 2, -1}, sink), RangeError);
    EXPECT_THAT(sink.lines, IsEmpty());
}

// A container with items 581 (HEAD, VERSION2 and a title with an umlaut), 7 (HEAD, no
// graphics), 5 twice (the first with HEAD, the second with VERSION2 only) and 12 (HEAD, a title
// longer than 28 characters).
struct ItemFixture {
    // container only views the image held by ws, so it must not be used after ws is gone or has
    // loaded something else.
    test::TempDir dir;
    RecordingHost host;
    Workspace ws{&host};
    std::span<const uint8_t> container;

    ItemFixture() {
        test::InitTestWorkspace(ws);
        test::ContainerBuilder b;
        b.AddTable(test::RampTable(1));
        // In the sample chunks kind 1 carries VERSION2 and kind 2 carries HEAD. Without a title no
        // house is added, and the title column of such an item stays blank. The order of the calls
        // becomes the order of the rows.
        auto item = [&](int32_t id, std::initializer_list<int> kinds,
                        std::optional<std::string> title) {
            test::ItemSpec i;
            i.id = id;
            i.chunks = test::SampleChunks(kinds);
            if (title) {
                i.house = test::HouseSpec{};
                i.house->normal.title = *title;
            }
            b.AddItem(i);
        };
        item(581, {1, 2},
             "B\xC3\xA4"
             "ckerei");
        item(7, {2}, std::nullopt);
        item(5, {2}, std::nullopt);
        item(5, {1}, std::nullopt);
        item(12, {2}, "Eine sehr lange Bezeichnung, die abgeschnitten wird");
        // GoogleTest's ASSERT macros return from the function and cannot be used in a constructor,
        // so a failed open is reported by an exception, which ends the test.
        if (!test::OpenContainerBytes(ws, dir / "Anlagen.dat", b.Build()))
            throw std::runtime_error("fixture did not open");
        container = {ws.files.containerImage().Data(), static_cast<size_t>(ws.files.loadedSize)};
    }

    // Expects the search to run, so the text has to be long enough; tests of a refused or failing
    // search call ShowItemOccurrences directly.
    TextList List(std::string_view text, const TOccurrenceForm& form) {
        test::RecordingSink sink;
        EXPECT_TRUE(ShowItemOccurrences(container, ws.container.AnlagenGrid, ws.container.itemList,
                                        text, form, sink));
        return sink.lines;
    }
};

TEST(ShowItemOccurrences, LineForms) {
    ItemFixture f;
    // HEAD is followed by four zero bytes, which appear as dots in the character column.
    const std::string head8 = "48 45 41 44 00 00 00 00 ";
    // The title column is 28 characters wide: "Bäckerei" has 8, so 20 spaces follow, although the
    // umlaut takes two bytes.
    const std::string title581 =
        "B\xC3\xA4"
        "ckerei" +
        std::string(20, ' ');
    // These are the first 28 characters of the long title, the comma being the last of them.
    const std::string title12 = "Eine sehr lange Bezeichnung,";
    const std::string none(28, ' ');
    struct Case {
        const char* what;
        TOccurrenceForm form;
        std::vector<std::string> expected;
    };
    // The lines follow the rows, not the IDs. ID 5 appears once because its second item has no
    // HEAD. Without titles the ID takes eight places and the characters are shown even if text is
    // off; with titles it takes four and the setting counts. Padding 2 starts the bytes at the "A"
    // of HEAD.
    const Case cases[] = {
        {"ID and bytes, characters always",
         {false, false, 8, 0},
         {"     581:  " + head8 + " HEAD....", "       7:  " + head8 + " HEAD....",
          "       5:  " + head8 + " HEAD....", "      12:  " + head8 + " HEAD...."}},
        {"title only, without the characters",
         {true, false, 8, 0},
         {" 581 " + title581 + " " + head8 + " ", "   7 " + none + " " + head8 + " ",
          "   5 " + none + " " + head8 + " ", "  12 " + title12 + " " + head8 + " "}},
        {"title only with text",
         {true, true, 4, 2},
         {" 581 " + title581 + " 41 44 00 00  AD..", "   7 " + none + " 41 44 00 00  AD..",
          "   5 " + none + " 41 44 00 00  AD..", "  12 " + title12 + " 41 44 00 00  AD.."}},
    };
    for (const auto& c : cases)
        EXPECT_THAT(f.List("HEAD", c.form), ElementsAreArray(c.expected)) << c.what;
}

TEST(ShowItemOccurrences, EveryRowListsItsOwnItem) {
    // ID 5 exists twice, so looking items up by ID alone could show the first one for both rows.
    // VERSION2 is only in the second, which makes such a mix-up visible.
    ItemFixture f;
    // Only the second item of ID 5 and item 581 hold VERSION2.
    EXPECT_THAT(f.List("VERSION2", {false, false, 8, 0}),
                ElementsAre("     581:  56 45 52 53 49 4F 4E 32  VERSION2",
                            "       5:  56 45 52 53 49 4F 4E 32  VERSION2"));
    // Rows an interrupted open did not reach, and IDs without an item, are left out.
    const int rows = f.ws.container.AnlagenGrid.RowCount();
    // Of the two added rows, the first gets an ID that no item has and the second stays empty at
    // first. Neither adds a line to the 2 that were there.
    f.ws.container.AnlagenGrid.SetRowCount(rows + 2);
    f.ws.container.AnlagenGrid.Cell(0, rows) = "999";
    EXPECT_EQ(f.List("VERSION2", {false, false, 8, 0}).size(), 2u);
    // A filled ID cell that is not a number is an error, unlike an empty one. It is noticed only
    // when the search reaches that row, so the two earlier lines are already in the sink.
    f.ws.container.AnlagenGrid.Cell(0, rows + 1) = "x1";
    test::RecordingSink sink;
    EXPECT_THROW(ShowItemOccurrences(f.container, f.ws.container.AnlagenGrid,
                                     f.ws.container.itemList, "VERSION2", {}, sink),
                 ConversionError);
    EXPECT_EQ(sink.lines.size(), 2u);
}

TEST(ShowItemOccurrences, ShortTextDoesNothingAndAReadPastTheEndKeepsTheLinesBefore) {
    ItemFixture f;
    test::RecordingSink sink;
    // Items need a longer text than files do: two characters are refused here but accepted by
    // ShowFileOccurrences.
    EXPECT_FALSE(ShowItemOccurrences(f.container, f.ws.container.AnlagenGrid,
                                     f.ws.container.itemList, "HE", {}, sink));
    EXPECT_THAT(sink.lines, IsEmpty());
    // A padding that takes the bytes of the last two items behind the end of the container.
    const auto size = static_cast<int64_t>(f.container.size());
    // Index 2 is the first item of ID 5, after 581 and 7. Searching from its own position finds
    // its HEAD and not one of an earlier item.
    const int64_t hit5 =
        FindText(f.container, "HEAD", f.ws.container.itemList[2]->entry.position, size);
    // The bytes for this hit then start at size - 4, so a length of 8 ends 4 bytes behind the
    // container. The hits of 581 and 7 lie further in front and still fit, which leaves two lines.
    const int32_t padding = static_cast<int32_t>(size - hit5 - 4);
    EXPECT_THROW(
        ShowItemOccurrences(f.container, f.ws.container.AnlagenGrid, f.ws.container.itemList,
                            "HEAD", {false, false, 8, padding}, sink),
        RangeError);
    EXPECT_EQ(sink.lines.size(), 2u);
    EXPECT_THAT(sink.lines[0], ::testing::StartsWith("     581:  "));
}

}  // namespace
}  // namespace gw
