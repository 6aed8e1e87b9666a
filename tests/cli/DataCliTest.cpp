// dump and diff, their output read back by the JSON library and a small CSV reader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/cli/CliRun.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using json = nlohmann::json;

using test::CliResult;

using test::Q;

// RFC 4180 rows: fields split at commas, quoted fields with doubled quotes, rows ended by CR LF.
// Fails the test on a quote in an unquoted field or an unterminated quote.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
    // One pass over the text, with i at the next unread character, field holding the cell so far
    // and row the finished cells. A field is moved to row at a comma or CR LF, and row to rows at
    // CR LF.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    size_t i = 0;
    while (i < text.size()) {
        // A quote opens a quoted field only at the field's start. Later in a field it falls
        // through to the last branch, which reports it.
        if (text[i] == '"' && field.empty()) {
            for (++i;; ++i) {
                if (i >= text.size()) {
                    ADD_FAILURE() << "unterminated quote";
                    return rows;
                }
                if (text[i] == '"') {
                    // Two quotes in a row stand for one, and both are skipped: one by this ++i,
                    // one by the loop. So "x""y" in quotes reads as x"y, and a comma or line break
                    // between the quotes is plain text.
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
            // Skips the ++i at the end of the outer loop: i is already behind the closing quote,
            // at the separator that ends the field.
            continue;
        }
        if (text[i] == ',') {
            row.push_back(field);
            field.clear();
        } else if (text.compare(i, 2, "\r\n") == 0) {
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
            // CR LF is two characters; this skips the first and the shared ++i below the second.
            ++i;
        } else {
            EXPECT_NE(text[i], '"') << "quote inside an unquoted field";
            EXPECT_NE(text[i], '\n') << "bare LF";
            field += text[i];
        }
        ++i;
    }
    // A field or row left over at the end means that the text stopped without CR LF.
    EXPECT_TRUE(row.empty() && field.empty()) << "the last row has no CR LF";
    return rows;
}

// Item 12 (every chunk kind, normal and effects graphics), 13 (HEAD only) and 14 (a title with
// a comma, quotes and a line break, UTF-8 after conversion).
test::ContainerBuilder Fixture() {
    // Returns the builder rather than a file, so that a test can alter items before writing, as
    // DiffNamesItemsFieldsAndPixels does.
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(1, "erste"));
    test::ItemSpec full;
    full.id = 12;
    for (int k = 1; k <= 22; ++k)
        full.chunks.push_back(test::SampleChunk(k));
    test::HouseSpec h;
    h.normal.gfxName = "haus";
    h.normal.title = "Haus";
    h.normal.zoom[0].blocks[0].pixels = "\x01\x02\x03";
    h.normal.zoom[0].blocks[0].value20 = 3;
    h.effects = test::GroupSpec{};
    h.effects->gfxName = "rauch";
    full.house = h;
    b.AddItem(full);
    test::ItemSpec plain;
    plain.id = 13;
    plain.chunks = test::SampleChunks({2});
    b.AddItem(plain);
    test::ItemSpec odd;
    odd.id = 14;
    odd.house = test::HouseSpec{};
    // Comma, quote and line break each force a CSV field into quotes, and the line break also
    // tests that JSON stays on one line. 0xDF is sharp s in the single-byte code page and becomes
    // C3 9F in UTF-8.
    odd.house->normal.title = "Gro\xDF, \"neu\"\nzwei";
    b.AddItem(odd);
    return b;
}

TEST(DataCli, DumpJsonIsShowPerLine) {
    test::TempDir dir;
    Fixture().WriteTo(dir / "a.dat");
    const CliResult r = test::RunCli(dir, "dump " + Q(dir / "a.dat"));
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    // The loop below relies on a final line break. Without it, find would return npos, end + 1
    // would wrap to 0 and the loop would start again from the front for ever. The check for empty
    // output comes first because back() needs a character.
    ASSERT_EQ(r.out.back(), '\n');
    std::vector<json> items;
    for (size_t start = 0; start < r.out.size();) {
        const size_t end = r.out.find('\n', start);
        items.push_back(json::parse(r.out.substr(start, end - start)));
        start = end + 1;
    }
    ASSERT_EQ(items.size(), 3u);
    const int ids[] = {12, 13, 14};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(items[i]["ENTRY"]["ID"], ids[i]);
        const CliResult show =
            test::RunCli(dir, "show " + Q(dir / "a.dat") + " " + std::to_string(ids[i]));
        ASSERT_EQ(show.code, 0) << show.err;
        // Parsed values are compared, so dump may print on one line what show spreads over
        // several.
        EXPECT_EQ(items[i], json::parse(show.out));
    }
    EXPECT_EQ(items[2]["HAEUSER"]["normal"]["TITLE"]["text"], "Gro\xC3\x9F, \"neu\"\nzwei");
}

TEST(DataCli, DumpCsvHasGridColumnsAndHeadProd3Fields) {
    test::TempDir dir;
    Fixture().WriteTo(dir / "a.dat");
    const CliResult r = test::RunCli(dir, "dump --format csv " + Q(dir / "a.dat"));
    ASSERT_EQ(r.code, 0) << r.err;
    const auto rows = ReadCsv(r.out);
    // One heading row and three items. Items without some chunks must still fill the row with
    // empty fields, hence the equal widths.
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), rows[0].size());
    const auto& head = rows[0];
    // Finds a column by its heading, so the tests of single fields do not depend on the order of
    // columns.
    auto column = [&head](const std::string& name) {
        const auto it = std::find(head.begin(), head.end(), name);
        EXPECT_NE(it, head.end()) << name;
        return static_cast<size_t>(it - head.begin());
    };
    // The grid's own columns come first, as `items` prints them.
    const CliResult items = test::RunCli(dir, "items " + Q(dir / "a.dat"));
    ASSERT_EQ(items.code, 0);
    EXPECT_THAT(items.out, HasSubstr(rows[1][0] + "\t" + rows[1][1] + "\t" + rows[1][2] + "\t" +
                                     rows[1][3] + "\t" + rows[1][4]));
    EXPECT_EQ(rows[1][0], "12");
    EXPECT_EQ(rows[3][0], "14");
    EXPECT_EQ(rows[3][4], "Gro\xC3\x9F, \"neu\"\nzwei");
    // HEAD and PROD3 by their labels; an item without PROD3 leaves its fields empty.
    const json show = json::parse(test::RunCli(dir, "show " + Q(dir / "a.dat") + " 12").out);
    // Both sides are compared as JSON numbers, not as text. Item 13 in row 2 is held against the
    // HEAD of item 12 because both were given the same sample chunk.
    for (const std::string field : {"Byte1", "Word1", "Single1", "Integer1"}) {
        SCOPED_TRACE(field);
        const size_t c = column("HEAD " + field);
        EXPECT_EQ(json::parse(rows[1][c]), show["HEAD"][field]);
        EXPECT_EQ(json::parse(rows[2][c]), show["HEAD"][field]);
    }
    const size_t prod = column("PROD3 Word1");
    EXPECT_EQ(json::parse(rows[1][prod]), show["PROD3"]["Word1"]);
    EXPECT_EQ(rows[2][prod], "");
    EXPECT_EQ(rows[3][column("HEAD Byte1")], "");
}

TEST(DataCli, DiffOfAContainerWithItselfIsEmpty) {
    test::TempDir dir;
    Fixture().WriteTo(dir / "a.dat");
    Fixture().WriteTo(dir / "b.dat");
    // Equal content gives exit code 0 in both formats. Text output is then empty, while JSON still
    // prints its object with three empty lists, so a reader can always parse it.
    for (const std::string format : {"", " --format json"}) {
        const CliResult r =
            test::RunCli(dir, "diff " + Q(dir / "a.dat") + " " + Q(dir / "b.dat") + format);
        EXPECT_EQ(r.code, 0) << r.err;
        if (format.empty())
            EXPECT_EQ(r.out, "");
        else
            EXPECT_EQ(json::parse(r.out),
                      json::parse(R"({"onlyInA": [], "onlyInB": [], "changed": []})"));
    }
}

TEST(DataCli, DiffNamesItemsFieldsAndPixels) {
    test::TempDir dir;
    Fixture().WriteTo(dir / "a.dat");
    test::ContainerBuilder b = Fixture();
    // An item in front moves every position behind it: positions are not differences.
    test::ItemSpec added;
    added.id = 20;
    added.chunks = test::SampleChunks({2});
    b.items.insert(b.items.begin(), added);
    // The insertion made the order 20, 12, 13, 14, so index 2 is item 13. After the removal it is
    // 20, 12, 14, which is why index 1 below means item 12.
    b.items.erase(b.items.begin() + 2);  // item 13
    b.items[1].house->normal.gfxName = "hof";
    // The new pixels have the same length, with only the last byte changed. The difference is
    // therefore reported as pixel data alone, not as another changed field.
    b.items[1].house->normal.zoom[0].blocks[0].pixels = "\x01\x02\x04";
    b.WriteTo(dir / "b.dat");

    CliResult r = test::RunCli(dir, "diff " + Q(dir / "a.dat") + " " + Q(dir / "b.dat"));
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out,
              "only in A: 13\n"
              "only in B: 20\n"
              "item 12:\n"
              "  HAEUSER normal.GFXDATA.name: \"haus\" -> \"hof\"\n"
              "  pixel data differ\n");

    r = test::RunCli(dir, "diff --format json " + Q(dir / "a.dat") + " " + Q(dir / "b.dat"));
    EXPECT_EQ(r.code, 1) << r.err;
    const json j = json::parse(r.out);
    EXPECT_EQ(j["onlyInA"], json::array({13}));
    EXPECT_EQ(j["onlyInB"], json::array({20}));
    ASSERT_EQ(j["changed"].size(), 1u);
    EXPECT_EQ(j["changed"][0]["id"], 12);
    EXPECT_EQ(j["changed"][0]["pixelsDiffer"], true);
    // The old and new values are strings that hold JSON text, so the quotes around "haus" are part
    // of the value.
    EXPECT_EQ(j["changed"][0]["fields"],
              json::parse(R"([{"chunk": "HAEUSER", "field": "normal.GFXDATA.name",
                               "a": "\"haus\"", "b": "\"hof\""}])"));
}

TEST(DataCli, DiffTroubleIsExitCodeTwo) {
    test::TempDir dir;
    Fixture().WriteTo(dir / "a.dat");
    test::WriteFile(dir / "junk.dat", "no container here");
    // The bad file stands second in one case and first in the other, so both inputs are tested.
    // Code 1 already means that the containers differ, so trouble needs 2, and an empty output
    // must not be read as no difference.
    for (const std::string& args : {Q(dir / "a.dat") + " " + Q(dir / "missing.dat"),
                                    Q(dir / "junk.dat") + " " + Q(dir / "a.dat")}) {
        const CliResult r = test::RunCli(dir, "diff " + args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_FALSE(r.err.empty());
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace gw
