/*
 * Checks how the chunks of a container item turn into the fields of its record, and how a text is
 * matched to a line of a type list. The parsing tests put chosen bytes into a container with one
 * item, open it in a workspace and compare the record, the item's grid row or the error text with
 * what went in. OneItem carries that path and owns the workspace the records live in. Type lists
 * have to be filled before the container is opened, because the lookup runs during parsing. The
 * last tests call the line search directly and hold the index to the same answers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "core/Container.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/ItemParser.h"
#include "core/Primitives.h"
#include "core/TextLists.h"
#include "session/OpenContainer.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

using test::ByteWriter;
using test::Chunk;
using test::SampleChunk;
using test::SmallChunk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Opens a container with one item (id 1) made of the given chunks.
struct OneItem {
    test::TempDir dir;
    // Declared before ws, which takes its address: members are built in this order and destroyed
    // in reverse, so the host outlives the workspace.
    RecordingHost host;
    Workspace ws{&host};
    OneItem() { test::InitTestWorkspace(ws); }
    // The returned record belongs to ws.container, so it must not be used after this OneItem is
    // gone. A failed open throws from here.
    const TItemRecord& Open(std::vector<std::string> chunks) {
        test::ContainerBuilder b;
        test::ItemSpec item;
        item.id = 1;
        item.chunks = std::move(chunks);
        b.AddItem(item);
        test::OpenContainerBytes(ws, dir / "a.dat", b.Build());
        return *ws.container.itemList.at(0);
    }
    // Catches only GildwerkError; another exception type escapes and fails the test. A successful
    // open gives "no error", so a HasSubstr check on the message fails with a readable text.
    std::string OpenError(std::vector<std::string> chunks) {
        try {
            Open(std::move(chunks));
        } catch (const GildwerkError& e) {
            return e.what();
        }
        return "no error";
    }
};

// Payload byte n holds n + 1, except byte 0, which is byte1. The payload is cut to the stated
// size, so size must be at most 56 for the two to agree.
std::string Head(int size, uint8_t byte1 = 4) {
    ByteWriter p;
    for (int i = 0; i < 56; ++i)
        p.u8(i == 0 ? byte1 : 1 + i);
    return Chunk("HEAD", p.str().substr(0, static_cast<size_t>(size)), size);
}

TEST(ParseChunk, Version2Forms) {
    OneItem o;
    // Two words and two ints make the 12-byte form. It has no third word, so word2 must stay 0 and
    // integer0 must come from the bytes right behind word1.
    const auto& v12 =
        o.Open({Chunk("VERSION2", ByteWriter().u16(1).u16(2).i32(30).i32(40).str())}).version2;
    EXPECT_EQ(v12.size, 12);
    EXPECT_EQ(v12.integer0, 30);
    EXPECT_EQ(v12.integer1, 40);
    EXPECT_EQ(v12.word2, 0);

    // Four words and four ints make 24 bytes. The sample numbers them 1 to 8, so two swapped
    // fields would show.
    const auto& v = o.Open({SampleChunk(1)}).version2;
    EXPECT_EQ(v.size, 24);
    EXPECT_EQ(std::vector<int>({v.word0, v.word1, v.word2, v.integer0, v.integer1, v.word3,
                                v.integer2, v.integer3}),
              std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(ParseChunk, HeadGroupsDependOnSize) {
    struct Case {
        int size;
        int word9, word13, integer2;
    };
    // Byte n of the payload holds n + 1, so every group read is nonzero.
    for (const Case c : {Case{36, 0, 0, 0}, Case{44, 1, 0, 0}, Case{56, 1, 1, 1}}) {
        SCOPED_TRACE(c.size);
        OneItem o;
        const auto& h = o.Open({Head(c.size)}).head;
        EXPECT_EQ(h.byte1, 4);
        // The payload starts at +16, so +51 is payload byte 35, which holds 36. It is the last
        // byte of the 36-byte form and thus present in all three sizes.
        EXPECT_EQ(h.byte18, 36);  // +51
        // Only zero or nonzero is compared: a group beyond the stated size must stay 0, even
        // though the file goes on behind the chunk.
        EXPECT_EQ(h.word9 != 0, c.word9 != 0);
        EXPECT_EQ(h.word13 != 0, c.word13 != 0);
        EXPECT_EQ(h.integer2 != 0, c.integer2 != 0);
        EXPECT_EQ(o.ws.container.AnlagenGrid.Cell(1, 1), "4");
        EXPECT_EQ(o.ws.container.AnlagenGrid.Cell(2, 1), "2");
    }
    OneItem o;
    const auto& h = o.Open({SampleChunk(2)}).head;
    EXPECT_EQ(h.word6, 106);
    EXPECT_EQ(h.word13, 113);
    EXPECT_EQ(h.integer2, 107);
    EXPECT_FLOAT_EQ(h.single1, 1.5f);
    EXPECT_EQ(h.integer1, 106);
}

TEST(ParseChunk, GridShowsHeadByte1AndByte2OnceBothAreRead) {
    struct Case {
        size_t kept;  // bytes of HEAD in the file
        std::string byte1, byte2;
    };
    // The file ends inside HEAD; its image holds one zero byte behind the file (a colour table
    // makes the file longer than the image of the start).
    for (const Case& c : {Case{16, "", ""}, Case{17, "4", "0"}}) {
        SCOPED_TRACE(c.kept);
        test::ContainerBuilder b;
        b.AddTable(test::RampTable(1));
        test::ItemSpec item;
        item.id = 1;
        item.chunks = {Chunk("HEAD", "\x04", 56)};
        b.AddItem(item);
        b.tailTextures = 0;
        std::string bytes = b.Build();
        // Cuts the file c.kept bytes after the start of the last HEAD name; the search runs from
        // the end.
        bytes.resize(bytes.rfind("HEAD") + c.kept);
        OneItem o;
        EXPECT_THROW(test::OpenContainerBytes(o.ws, o.dir / "a.dat", bytes), RangeError);
        const TStringGrid& grid = o.ws.container.AnlagenGrid;
        // The id cell is filled before HEAD is parsed, so it survives the error.
        EXPECT_EQ(grid.Cell(0, 1), "1");
        EXPECT_EQ(grid.Cell(1, 1), c.byte1);
        EXPECT_EQ(grid.Cell(2, 1), c.byte2);
    }
}

TEST(ParseChunk, Prod3AllFields) {
    OneItem o;
    const auto& p = o.Open({SampleChunk(4)}).prod3;
    EXPECT_EQ(p.words[0], 201);
    EXPECT_EQ(p.words[3], 204);
    EXPECT_EQ(p.words[4], 205);  // Word5 at +66
    EXPECT_EQ(p.words[11], 212);
    EXPECT_FLOAT_EQ(p.singles[7], 2.0f);
    EXPECT_EQ(p.bytes[9], 10);
    EXPECT_EQ(p.bytes[10], 11);
    EXPECT_EQ(p.bytes[11], 12);
}

TEST(ParseChunk, TypeTextsMatchTheFirstLineBeginningWithThem) {
    struct Case {
        std::string text;
        int line;
        std::string stored;
        int length;
    };
    const Case cases[] = {
        {"ABC", 1, "ABC", 3},
        {"AB", 0, "AB", 2},
        {"XYZ", 0, "", 0},  // not in the list
        {"", 0, "", 0},     // an empty text matches nothing
        {"LONGTEXT_ABCDEFGHIJKLMNOP", 3, "LONGTEXT_ABCDEFGHIJK", 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        OneItem o;
        // Must be set before Open, which does the lookup.
        o.ws.texts.ProdTypeList = {"ABD x", "ABC y", "ABCD z", "LONGTEXT_ABCDEFGHIJKLMNOP q"};
        const auto& t = o.Open({Chunk("PRODTYPE", ByteWriter().zstr(c.text))}).prodType;
        EXPECT_EQ(t.lineNumber, c.line);
        EXPECT_EQ(t.text, c.stored);
        EXPECT_EQ(t.textLength, c.length);
    }
}

TEST(ParseChunk, WareAndRohstoffPairs) {
    OneItem o;
    o.ws.texts.WareList = {"- none", "A first", "BC second"};
    o.ws.texts.RohstoffList = {"- none", "ERZ ore"};
    const std::string ware = Chunk("WARE", ByteWriter().zstr("A").zstr("BC"));
    // Offset 12 holds the size, 5, which counts both terminating zeros: "A" takes two bytes and
    // "BC" three.
    EXPECT_EQ(ware.substr(12), std::string("\x05\0\0\0A\0BC\0", 9));
    const auto& r = o.Open({ware, Chunk("ROHSTOFF", ByteWriter().zstr("ERZ").zstr("HOLZ"))});
    EXPECT_THAT(r.ware.lineNumber, ElementsAre(1, 2));
    EXPECT_THAT(r.ware.text, ElementsAre("A", "BC"));
    EXPECT_THAT(r.rohstoff.lineNumber, ElementsAre(1, 0));
    EXPECT_THAT(r.rohstoff.text, ElementsAre("ERZ", "UNUSED"));
}

TEST(ParseChunk, BauSample) {
    struct Case {
        int64_t n;
        std::string payload;
        std::string text;
    };
    const std::string big(300, 'x');
    for (const auto& c : {Case{6, "sample", "sample"}, Case{0, "", ""}, Case{-1, "", ""},
                          Case{300, big, big.substr(0, 255)}}) {
        OneItem o;
        const auto& s = o.Open({Chunk("BAUSAMPLE", c.payload, c.n)}).bauSample;
        // textLength repeats the size from the file, even -1 or 300, so it can't be used as the
        // length of text, which holds at most 255 characters.
        EXPECT_EQ(s.textLength, c.n);
        EXPECT_EQ(s.text, c.text);
    }
}

TEST(ParseChunk, MasksAndHeightMap) {
    OneItem o;
    const auto& r = o.Open(test::SampleChunks({2, 10, 12, 13}));
    EXPECT_EQ(r.walkMask.columns, 12);
    EXPECT_EQ(r.walkMask.rows, 3);
    EXPECT_EQ(r.walkMask.Cell(0, 0), 1);
    EXPECT_EQ(r.walkMask.Cell(0, 1), 0);
    EXPECT_EQ(r.walkMask.Cell(1, 0), 1);  // bits 0 and 30
    EXPECT_EQ(r.walkMask.Cell(1, 30), 1);
    EXPECT_EQ(r.walkMask.Cell(1, 29), 0);
    for (int k = 0; k <= 30; ++k)
        EXPECT_EQ(r.ownMask.Cell(2, k), 1);  // -1: all 31 cells
    // Bit 31, the sign bit, is no cell, although it is set in -1.
    EXPECT_EQ(r.ownMask.Cell(2, 31), 0);
    // No shot mask was put in; position 0 marks a chunk that was not found.
    EXPECT_EQ(r.shotMask.position, 0);
    EXPECT_EQ(r.highMap.width, 8);
    EXPECT_EQ(r.highMap.rows, 3);
    // The cells run row by row: 2 * 8 + 7 = 23.
    EXPECT_EQ(r.highMap.cells[2][7], 23);

    // Without HEAD the masks have no columns and a height map cannot be sized.
    OneItem noHead;
    EXPECT_EQ(noHead.Open(test::SampleChunks({10})).walkMask.columns, 0);
    EXPECT_THAT(noHead.OpenError(test::SampleChunks({13})), HasSubstr("HEAD Byte1 is 0"));
}

TEST(ParseChunk, FireIsNotConfusedWithFirePos) {
    OneItem o;
    const auto& both = o.Open(test::SampleChunks({2, 14, 15, 16, 17}));
    // FIREPOS begins with the letters FIRE, so a plain name search could stop there. The found
    // position must lie past the whole 7-letter name.
    EXPECT_GT(both.fire.position, both.firePos.position + 7);
    EXPECT_EQ(both.fire.size, 24);
    EXPECT_FLOAT_EQ(both.fire.points[2].x, 4.0f);
    EXPECT_FLOAT_EQ(both.firePos.points[1].z, 4.0f);
    EXPECT_FLOAT_EQ(both.schuss.points[1].y, 1.5f);

    // FIRE must also be found when there is no FIREPOS to skip.
    OneItem fireOnly;
    const auto& f = fireOnly.Open(test::SampleChunks({17}));
    EXPECT_EQ(f.firePos.position, 0);
    EXPECT_EQ(f.fire.size, 24);
}

TEST(ParseChunk, WareJumpSkipsNamesInEarlierChunks) {
    OneItem o;
    // A PRODTYPE text that reads like a later chunk name is not taken for that chunk.
    const auto& r = o.Open({SampleChunk(2), Chunk("PRODTYPE", ByteWriter().zstr("WALKMASK")),
                            SampleChunk(7), SampleChunk(10)});
    // The false WALKMASK stands in front of WARE, so a position behind WARE proves that the real
    // chunk was taken.
    EXPECT_GT(r.walkMask.position, r.ware.position);
    EXPECT_EQ(r.walkMask.rows, 3);
}

TEST(ParseChunk, PointTablesAndColours) {
    OneItem o;
    const auto& r = o.Open(test::SampleChunks({19, 20, 21, 22}));
    EXPECT_THAT(std::vector<int>(r.conpo2.orientation.begin(), r.conpo2.orientation.begin() + 2),
                ElementsAre(0, 3));  // stored 7 counts as 3
    EXPECT_EQ(r.conpo2.x[1], 3);
    EXPECT_EQ(r.entrance.gridX[0], 6);  // (1.0, 0.5) -> (6, 3)
    EXPECT_EQ(r.entrance.gridY[0], 3);
    EXPECT_EQ(r.entrance.gridY[1], 1);
    EXPECT_EQ(r.wplane.integer1, 5);
    EXPECT_FLOAT_EQ(r.wplane.singles1[11], 5.5f);
    EXPECT_EQ(r.wplane.integer2, 0);
    // Only two colours are stored. The unread ones among the first five become -1 and the sixth 0;
    // the grid shows a -1 as an empty cell, as column 7 does.
    EXPECT_THAT(r.colors.values, ElementsAre(1, 2, -1, -1, -1, 0));
    EXPECT_EQ(o.ws.container.AnlagenGrid.Cell(5, 1), "1");
    EXPECT_EQ(o.ws.container.AnlagenGrid.Cell(6, 1), "2");
    EXPECT_EQ(o.ws.container.AnlagenGrid.Cell(7, 1), "");

    OneItem two;
    ByteWriter w;
    w.i32(9);
    for (int i = 0; i < 12; ++i)
        w.f32(static_cast<float>(i));
    w.i32(77);
    for (int i = 0; i < 12; ++i)
        w.f32(static_cast<float>(20 + i));
    const auto& wp = two.Open({SmallChunk("WPLANE", w)}).wplane;
    // Two groups of one int and twelve floats: 2 * (4 + 12 * 4) = 104. With the first group alone,
    // integer2 stays 0, as above.
    EXPECT_EQ(wp.size, 104);
    EXPECT_EQ(wp.integer2, 77);
    EXPECT_FLOAT_EQ(wp.singles2[11], 31.0f);
}

TEST(ParseChunk, SixColoursKeepTheLastTwoOutOfTheGrid) {
    OneItem o;
    ByteWriter w;
    for (int i = 1; i <= 6; ++i)
        w.i32(10 * i);
    const auto& r = o.Open({Chunk("COLORS", w)});
    EXPECT_THAT(r.colors.values, ElementsAre(10, 20, 30, 40, 50, 60));
    // The row ends at column 8, so the first four colours fill columns 5 to 8, and 50 and 60 are
    // found only in the record.
    EXPECT_THAT(test::RowTexts(o.ws.container.AnlagenGrid, 1),
                ElementsAre("1", "", "", "", "", "10", "20", "30", "40"));
}

TEST(ParseChunk, NegativeSizesGiveEmptyTables) {
    OneItem o;
    const auto& r = o.Open({SampleChunk(2), Chunk("WALKMASK", "", -1), Chunk("COLORS", "", -1),
                            Chunk("ENTRANCE", "", -1)});
    EXPECT_EQ(r.walkMask.rows, 0);
    EXPECT_THAT(r.colors.values, ElementsAre(-1, -1, -1, -1, -1, 0));
    // The size is kept as read, so code using it must expect a negative value.
    EXPECT_EQ(r.entrance.size, -1);
}

TEST(ParseChunk, TableOverflowsAreErrors) {
    struct Case {
        std::vector<std::string> chunks;
        std::string message;
    };
    // The counts follow from size over entry width, such as 22 * 8 bytes for 22 points or 65 * 3
    // for 65 entries. The height map's width is twice HEAD's Byte1, so 13 gives 26 columns.
    // Entrance coordinates are scaled by 6, so 42.7 becomes 256.2 and is refused.
    const Case cases[] = {
        {{SmallChunk("SCHUSS", std::string(22 * 8, '\0'))}, "22 points in a table of 21"},
        {{SmallChunk("AUSPOS", std::string(8, '\0'), 0xFFFF)}, "points in a table of 21"},
        {{SmallChunk("CONPO2", std::string(65 * 3, '\0'))}, "65 CONPO2 entries"},
        {{Chunk("ENTRANCE", std::string(33 * 8, '\0'))}, "33 ENTRANCE points"},
        {{Chunk("COLORS", std::string(28, '\0'))}, "7 COLORS values"},
        {{SampleChunk(2), Chunk("OWNMASK", std::string(33 * 4, '\0'))}, "33 mask rows"},
        {{SampleChunk(2), Chunk("HIGHMAP", std::string(25 * 8, '\0'))}, "25 height map rows"},
        {{Head(36, 13), Chunk("HIGHMAP", std::string(26, '\0'))}, "26 height map columns"},
        {{Chunk("FIREPOS", "", 70000)}, "FIREPOS size 70000"},
        {{Chunk("ENTRANCE", ByteWriter().f32(42.7f).f32(0))}, "grid coordinate"},
        {{Chunk("HEAD", "", static_cast<int64_t>(0x80000001u))}, "does not fit int32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        OneItem o;
        const std::string error = o.OpenError(c.chunks);
        EXPECT_THAT(error, HasSubstr(c.message));
        EXPECT_THAT(error, HasSubstr("Item 1 (ENTRY at position"));
        // The item's row is already there when a chunk fails, so its id stays visible.
        EXPECT_EQ(o.ws.container.AnlagenGrid.Cell(0, 1), "1");
    }
}

// An int32 that cannot be read ends the item with its error; the values in front of it are
// kept.
TEST(ParseChunk, AnUnreadableIntKeepsTheValuesInFrontOfIt) {
    // HEAD's Integer1 (at +44) is negative and not -1; Word5 in front of it is kept.
    std::string head(56, '\1');
    head[0] = 4;
    // Payload byte 26 is +42, where Word5 sits directly in front of Integer1.
    head[26] = 7;
    head[27] = 0;
    // Little-endian 0x80000000, which is 2147483648 when read as unsigned, the value named in the
    // error.
    const char integer1[] = {0, 0, 0, '\x80'};
    head.replace(28, 4, integer1, 4);
    OneItem o;
    EXPECT_THAT(o.OpenError({Chunk("HEAD", head)}), HasSubstr("value 2147483648 at position"));
    // The item stays in the list after the error, so callers can meet a record that is only partly
    // filled.
    ASSERT_EQ(o.ws.container.itemList.size(), 1u);
    EXPECT_EQ(o.ws.container.itemList[0]->head.word5, 7);
    EXPECT_EQ(o.ws.container.itemList[0]->head.integer1, 0);
}

TEST(FindTypeLine, PrefixRule) {
    const TextList list = {"ABD x", "ABC y", "ABCD z"};
    EXPECT_EQ(FindTypeLine(list, "ABC"), 1);
    EXPECT_EQ(FindTypeLine(list, "AB"), 0);
    // The line must begin with the text, not the reverse: "ABCD z" does not match "ABCDE". A miss
    // gives -1 here, unlike the 0 that a parsed record stores.
    EXPECT_EQ(FindTypeLine(list, "ABCDE"), -1);
    EXPECT_EQ(FindTypeLine(list, ""), -1);
}

// The type-line index answers as the line-by-line search: the first line that begins with the text,
// among duplicates, prefixes of one another and bytes above 127; a list it does not hold is
// searched line by line.
TEST(FindTypeLine, IndexAnswersAsTheListSearch) {
    TTextLists t;
    t.WareList = {"Holz", "Ho", "Holzfaeller", "Ho", "\xe4pfel", "Wein", "", "Holz 2", "We"};
    t.ProdTypeList = {"B", "A", "AB", "A"};
    t.MainStrings = {"Zeile", "Ze"};
    // Built only after the lists are filled.
    const TTypeLineIndex index(t);
    for (const TextList* list : {&t.WareList, &t.ProdTypeList, &t.MainStrings})
        for (const char* text : {"Holz", "Ho", "H", "Holzf", "Holzfaellerin", "\xe4", "\xe4pfel",
                                 "We", "Weine", "A", "AB", "B", "C", "", "Ze", "Zeile", " "})
            EXPECT_EQ(index.Find(*list, text), FindTypeLine(*list, text))
                << "text \"" << text << "\" in a list of " << list->size();
    EXPECT_EQ(index.Find(t.WareList, "Ho"), 0);
    EXPECT_EQ(index.Find(t.ProdTypeList, "A"), 1);
}

}  // namespace
}  // namespace gw
