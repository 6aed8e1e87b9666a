/*
 * Runs the program with given arguments on small containers built in a temporary directory and
 * checks exit code, standard output and standard error. Several tests share one three-item
 * container, so a change to that fixture changes the rows, JSON values and report lines expected
 * further down. The exit codes follow one pattern: 0 for success, 1 when a file or item cannot be
 * used, 2 when the arguments themselves are not accepted. Tests that run more than one command
 * reuse the same directory, so files left by an earlier run are still there for the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "core/Text.h"
#include "session/Startup.h"
#include "tests/cli/CliRun.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using test::CliResult;

using test::Cli;

using test::Q;

// Items 12 (every chunk kind, all three graphics groups), 750 (a known wrong block count) and
// 13 (no graphics); three colour tables.
fs::path WriteContainerFixture(const test::TempDir& dir) {
    // The order of the AddItem calls is the order of the rows in the grids and reports: 12, 750,
    // 13, not sorted by number. Tests compare that output whole, so an item added here needs a new
    // line in each of those expectations.
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(1, "erste")).AddTable(test::RampTable(2, "zweite"));
    b.AddTable(test::RampTable(3, "dritte"));
    test::ItemSpec full;
    full.id = 12;
    for (int k = 1; k <= 22; ++k)
        full.chunks.push_back(test::SampleChunk(k));
    test::HouseSpec h;
    // 0xE4 is a-umlaut in the single-byte Windows code page. The tests expect the bytes C3 A4
    // instead, which proves that text is converted to UTF-8 on output.
    h.normal.gfxName = "haus\xE4";
    h.normal.title = "Haus";
    h.normal.zoom[0].blocks[0].name = "BSH_____H";
    // The optional group must be filled before -> can be used on it. The shadow group gets no
    // title, and its row in the shadows grid is expected to end with the normal group's "Haus",
    // while the effects row ends with the effect's own "Rauch".
    h.shadow = test::GroupSpec{};
    h.shadow->gfxName = "schatten";
    h.effects = test::GroupSpec{};
    h.effects->gfxName = "rauch";
    h.effects->title = "Rauch";
    full.house = h;
    b.AddItem(full);
    test::ItemSpec known;
    known.id = 750;
    known.house = test::HouseSpec{};
    // Five blocks are present but the stored count says 2. This contradiction is what the
    // automatic check corrects, and what --no-auto-check leaves visible.
    known.house->normal.zoom[0].blocks.assign(5, test::BlockSpec{});
    known.house->normal.zoom[0].blockCount = 2;
    b.AddItem(known);
    test::ItemSpec plain;
    plain.id = 13;
    // Kind 2 is the HEAD chunk, so this item shows values from HEAD but no graphics. Item 750 is
    // the opposite case, with graphics and no HEAD.
    plain.chunks = test::SampleChunks({2});
    b.AddItem(plain);
    const fs::path file = dir / "Anlagen.dat";
    b.WriteTo(file);
    return file;
}

TEST(ContainerCli, ItemsPrintsEveryGrid) {
    test::TempDir dir;
    const fs::path file = WriteContainerFixture(dir);
    CliResult r = Cli(dir, "items " + Q(file));
    ASSERT_EQ(r.code, 0) << r.err;
    // Each row has nine fields, so eight TABs, even where the fields are empty. Item 750 has no
    // HEAD, which leaves its second and third fields empty; its "gfx" is the default name of a
    // group, as the fixture sets none.
    EXPECT_EQ(r.out,
              "12\t4\t3\thaus\xC3\xA4\tHaus\t1\t2\t\tBSH____H\n"
              "750\t\t\tgfx\t\t\t\t\tBSH____H\n"
              "13\t4\t3\t\t\t\t\t\t\n");
    r = Cli(dir, "items " + Q(file) + " --grid shadows");
    EXPECT_EQ(r.out, "12\tHaus\tschatten\tHaus\n");
    // Here the option stands before the file and in the other calls behind it; both orders must
    // give the same kind of result.
    r = Cli(dir, "items --grid effects " + Q(file));
    EXPECT_EQ(r.out, "12\tHaus\trauch\tRauch\n");
    r = Cli(dir, "items " + Q(file) + " --grid colours");
    const std::vector<std::string> lines = SplitLines(r.out);
    // This has to be an ASSERT, because the lines are indexed below and a shorter output would be
    // read out of bounds. One line is expected for each of the three colour tables.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], StartsWith("16\t1\t40\t"));
    EXPECT_THAT(lines[2], HasSubstr("\tdritte\tok"));
}

// A TAB, line break or backslash inside a cell is escaped, so every row stays one line of
// the same number of fields.
TEST(ContainerCli, ItemsEscapesTabsAndLineBreaksInCells) {
    struct Case {
        std::string title, shown;
    };
    // The fifth case holds a backslash followed by the letter t, not a TAB. It must come out with
    // two backslashes, since with one it could not be told from an escaped TAB.
    const Case cases[] = {
        {"plain", "plain"},
        {"a\tb", "a\\tb"},
        {"two\nlines", "two\\nlines"},
        {"cr\r\nlf", "cr\\r\\nlf"},
        {"back\\slash\\t", "back\\\\slash\\\\t"},
        {"\t\t", "\\t\\t"},
    };
    test::TempDir dir;
    test::ContainerBuilder b;
    // Numbers rise in the order of the cases, so row i of the output belongs to cases[i].
    int32_t id = 1;
    for (const Case& c : cases) {
        test::ItemSpec item;
        item.id = id++;
        item.house = test::HouseSpec{};
        item.house->normal.title = c.title;
        item.house->normal.gfxName = c.title;
        b.AddItem(item);
    }
    b.WriteTo(dir / "titles.dat");
    const CliResult r = Cli(dir, "items " + Q(dir / "titles.dat"));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> rows = SplitLines(r.out);
    // An unescaped line break would split a row in two, so the count is checked before rows are
    // matched to cases by index.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].title);
        std::vector<std::string> cells;
        // The loop has no condition because the last cell must be stored too, even when it is
        // empty: "a\t" gives the two cells "a" and "". When no TAB is left, tab is npos and substr
        // cuts the huge length down to the end of the row.
        for (size_t start = 0;;) {
            const size_t tab = rows[i].find('\t', start);
            cells.push_back(rows[i].substr(start, tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        ASSERT_EQ(cells.size(), 9u) << rows[i];
        EXPECT_EQ(cells[3], cases[i].shown);  // GFXDATA name
        EXPECT_EQ(cells[4], cases[i].shown);  // TITLE
    }
}

TEST(ContainerCli, DebugLogBeforeOrAfterTheCommand) {
    test::TempDir dir;
    const fs::path file = WriteContainerFixture(dir);
    for (const std::string& args : {"--debug-log " + Q(dir / "log.txt") + " items " + Q(file),
                                    "items " + Q(file) + " --debug-log " + Q(dir / "log.txt")}) {
        ASSERT_EQ(Cli(dir, args).code, 0);
        const std::string log = test::ReadFile(dir / "log.txt");
        // The fixture has three tables and three items, and the log states 4 for both. Log lines
        // end with CR LF, unlike the rows on standard output. The number after the last label is
        // left out of the comparison.
        EXPECT_THAT(log, StartsWith("Allocating memory\r\nColor table size 4\r\n"
                                    "Creating color table finished\r\n"
                                    "Creating item table info 4\r\nAnlagengr\xC3\xB6sse: "));
        EXPECT_THAT(log, HasSubstr("\r\nZoom high :"));
        EXPECT_THAT(log, HasSubstr("\r\nZoom low  :"));
    }
}

TEST(ContainerCli, ShowPrintsTheRecordAsJson) {
    test::TempDir dir;
    const fs::path file = WriteContainerFixture(dir);
    CliResult r = Cli(dir, "show " + Q(file) + " 12");
    ASSERT_EQ(r.code, 0) << r.err;
    // The whole of standard output is parsed, so any extra text around the JSON makes this throw
    // and fails the test.
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["ENTRY"]["ID"], 12);
    EXPECT_EQ(j["HEAD"]["Byte1"], 4);
    EXPECT_EQ(j["HEAD"]["Integer2"], 107);
    EXPECT_EQ(j["VERSION2"]["Integer3"], 8);
    EXPECT_EQ(j["PROD3"]["Word12"], 212);
    EXPECT_EQ(j["WARE"]["texts"][1], "UNUSED");
    // The comparison of doubles is exact, so the number must be printed as 0.1667; more digits of
    // the stored value would fail here.
    EXPECT_EQ(j["ENTRANCE"]["points"][1]["y"], 0.1667);
    EXPECT_EQ(j["ENTRANCE"]["points"][0]["grid x"], 6);
    EXPECT_EQ(j["CONPO2"]["entries"][1]["orientation"], 3);
    EXPECT_EQ(j["WALKMASK"]["cells"][1][30], 1);
    EXPECT_EQ(j["COLORS"]["values"], nlohmann::json({1, 2, -1, -1, -1, 0}));
    EXPECT_EQ(j["HAEUSER"]["normal"]["GFXDATA"]["name"], "haus\xC3\xA4");
    EXPECT_EQ(j["HAEUSER"]["normal"]["TEXTURES"][0]["blocks"][0]["encoding"], 3);
    EXPECT_EQ(j["HAEUSER"]["effects"]["TITLE"]["text"], "Rauch");
    EXPECT_EQ(j["HAEUSER"]["chunkCodes"][0], 24);

    // AutoCheck: item 750 gets 5 blocks unless --no-auto-check keeps the stored 2.
    r = Cli(dir, "show " + Q(file) + " 750");
    EXPECT_EQ(nlohmann::json::parse(r.out)["HAEUSER"]["normal"]["TEXTURES"][0]["blockCount"], 5);
    r = Cli(dir, "show --no-auto-check " + Q(file) + " 750");
    EXPECT_EQ(nlohmann::json::parse(r.out)["HAEUSER"]["normal"]["TEXTURES"][0]["blockCount"], 2);

    // A well-formed number that the container lacks gives 1, whereas leaving the number out gives
    // 2, as ErrorsAndUsage checks.
    r = Cli(dir, "show " + Q(file) + " 99");
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("There is no item 99"));
}

TEST(ContainerCli, PalettesWritesEveryTable) {
    test::TempDir dir;
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(5));
    test::ItemSpec item;
    item.id = 1;
    b.AddItem(item);
    b.WriteTo(dir / "one.dat");
    CliResult r = Cli(dir, "palettes " + Q(dir / "one.dat") + " --out " + Q(dir / "pal"));
    ASSERT_EQ(r.code, 0) << r.err;
    // The file is named after the table's number, 5, not after its position as the first table.
    // The directory "pal" was not created by the test, so the command has to do it.
    EXPECT_EQ(r.out, "Saving:   " + (dir / "pal" / "5.pal").string() + "\ndone\n");
    const std::string pal = test::ReadFile(dir / "pal" / "5.pal");
    EXPECT_THAT(pal, StartsWith("JASC-PAL\r\n0100\r\n256\r\n0 0 0\r\n"));
    EXPECT_THAT(pal, HasSubstr("\r\n255 0 255\r\n"));

    // The container itself is never written.
    b.WriteTo(dir / "pal" / "5.pal");
    const std::string before = test::ReadFile(dir / "pal" / "5.pal");
    r = Cli(dir, "palettes " + Q(dir / "pal" / "5.pal") + " --out " + Q(dir / "pal"));
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("Refusing to write"));
    EXPECT_EQ(test::ReadFile(dir / "pal" / "5.pal"), before);
}

TEST(ContainerCli, ErrorsAndUsage) {
    test::TempDir dir;
    test::ContainerBuilder b;
    test::ItemSpec good;
    good.id = 1;
    b.AddItem(good);
    test::ItemSpec bad;
    bad.id = 2;
    // A point takes 12 bytes, so 22 * 12 = 264 bytes make 22 points, one more than the table of 21
    // can hold.
    bad.chunks = {test::Chunk("FIREPOS", std::string(22 * 12, '\0'))};
    b.AddItem(bad);
    b.WriteTo(dir / "bad.dat");
    CliResult r = Cli(dir, "items " + Q(dir / "bad.dat"));
    EXPECT_EQ(r.code, 1);
    // The failing item 2 still has its row, so output alone does not show success; a caller has to
    // look at the exit code.
    EXPECT_EQ(r.out, "1\t\t\t\t\t\t\t\t\n2\t\t\t\t\t\t\t\t\n");  // the rows built so far
    EXPECT_THAT(r.err, HasSubstr("Item 2 (ENTRY at position"));
    EXPECT_THAT(r.err, HasSubstr("22 points in a table of 21"));

    test::WriteFile(dir / "text.txt", "just some text\n");
    r = Cli(dir, "items " + Q(dir / "text.txt"));
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("Not a container"));

    // Reading bad.dat would end with 1. The 2 shows that an unknown grid name or a missing item
    // number is reported as a usage error instead.
    EXPECT_EQ(Cli(dir, "items " + Q(dir / "bad.dat") + " --grid nothing").code, 2);
    EXPECT_EQ(Cli(dir, "show " + Q(dir / "bad.dat")).code, 2);
    for (const char* cmd : {"items", "show", "palettes"}) {
        r = Cli(dir, std::string(cmd) + " --help");
        EXPECT_EQ(r.code, 0);
        EXPECT_THAT(r.out, HasSubstr("--no-auto-check"));
    }
}

// An input that is missing, or is not a regular file, ends every command at once with a
// message and exit code 1, and keeps its mode. A FIFO without a writer must not make the
// command wait.
TEST(ContainerCli, InputsThatCannotBeReadAreErrors) {
    test::TempDir dir;
    // The message for a missing file is entry 498 of the program's own text list. It is read from
    // there so that the test follows the resource, and the size check keeps the index valid.
    const TextList main = LoadTextList(test::ResourceDir() / "AMainStrings.txt");
    ASSERT_GT(main.size(), 498u);
    // Nobody opens the FIFO for writing, so a command that simply opened it for reading would
    // block and hang the test. Mode 0444 has no write bits, so a usual umask leaves it unchanged
    // and it can be compared at the end.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0444), 0);
    fs::create_directory(dir / "folder");
    struct Input {
        std::string name, message;
    };
    const Input inputs[] = {
        {"missing.dat", ConvertToUtf8(main[498])},
        {"fifo", "it is a FIFO (named pipe), not a regular file"},
        {"folder", "it is a directory, not a regular file"},
    };
    const std::string out = Q(dir / "out");
    // IN is a placeholder for the input path. It stands before any output path, so replacing the
    // first match cannot hit letters of the temporary directory's name.
    const std::string commands[] = {
        "items IN",
        "show IN 12",
        "palettes IN --out " + out,
        "export IN --out " + out,
        "render IN 12 --out " + Q(dir / "out.png"),
        "bgruppen show IN",
        "bgruppen rewrite IN -o " + Q(dir / "out.dat"),
        "report buildings IN -o " + Q(dir / "out.txt"),
        "hexdump IN",
        "find IN text",
        "stats IN",
        "occurrences IN TITLE",
        "occurrences --file IN te",
    };
    for (const Input& in : inputs)
        for (const std::string& command : commands) {
            // A copy is needed because the same 13 commands run again for each of the three
            // inputs, 39 runs in all.
            std::string args = command;
            args.replace(args.find("IN"), 2, Q(dir / in.name));
            SCOPED_TRACE(args);
            const CliResult r = Cli(dir, args);
            EXPECT_EQ(r.code, 1);
            EXPECT_THAT(r.err, HasSubstr(in.message));
            EXPECT_EQ(r.out, "");
        }
    EXPECT_EQ(fs::status(dir / "fifo").permissions(), fs::perms(0444));
    // The runs share these output names, so one check at the end covers them: a bad input must be
    // noticed before any output is created.
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_FALSE(fs::exists(dir / "out.dat"));
    EXPECT_FALSE(fs::exists(dir / "out.png"));
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
}

// A command name that no command has is named, with the nearest command.
TEST(ContainerCli, UnknownCommandsAreNamed) {
    test::TempDir dir;
    struct Case {
        std::string args, message;
    };
    // The second case makes sure that the value of a leading option is not taken for the command
    // name. The fourth expects a nested name to be given with its parent. "xyzzy" is close to
    // nothing, so the commands are listed instead; as only a substring is compared, more names may
    // follow "report".
    const Case cases[] = {
        {"exprt x", "Unknown command \"exprt\"; did you mean \"export\"?"},
        {"--debug-log " + Q(dir / "log") + " shwo x 1",
         "Unknown command \"shwo\"; did you mean \"show\"?"},
        {"item x", "Unknown command \"item\"; did you mean \"items\"?"},
        {"bgruppen shwo x", "Unknown command \"bgruppen shwo\"; did you mean \"bgruppen show\"?"},
        {"xyzzy",
         "Unknown command \"xyzzy\"; the commands are: items, show, palettes, testsave, "
         "details, export, render, bgruppen, report"},
        {"", "A subcommand is required"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = Cli(dir, c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_THAT(r.err, HasSubstr(c.message));
    }
}

}  // namespace
}  // namespace gw

namespace gw {
namespace {

TEST(ReportCli, WritesEachReportWholeAndTheSameTwice) {
    test::TempDir dir;
    const fs::path container = WriteContainerFixture(dir);
    struct Case {
        const char* kind;
        std::string expected;
    };
    // The "bsh" entry holds just the heading and is not compared in the loop, because the real
    // list continues with block lines. It is checked by prefix and substring after the loop.
    const Case cases[] = {
        {"buildings", "12,4,3,Haus\r\n750,,,\r\n13,4,3,\r\n"},  // 750 has no HEAD
        {"buildings-short", "12 Haus\r\n750 \r\n13 \r\n"},
        {"bsh", std::string(kBshListHeader) + "\r\n"},
    };
    for (const Case& c : cases) {
        const fs::path out = dir / (std::string(c.kind) + ".txt");
        // The second run writes to the file of the first. Appending instead of replacing would
        // double the text and fail the comparison of the two building reports.
        for (int run = 0; run < 2; ++run) {
            const CliResult r =
                Cli(dir, std::string("report ") + c.kind + " " + Q(container) + " -o " + Q(out));
            ASSERT_EQ(r.code, 0) << c.kind << ": " << r.err;
            if (std::string(c.kind) != "bsh") {
                EXPECT_EQ(test::ReadFile(out), c.expected) << c.kind;
            }
        }
    }
    // The block list holds a line for each item with graphics, behind the heading.
    const std::string bsh = test::ReadFile(dir / "bsh.txt");
    // Item numbers are padded on the left to four characters, hence two spaces before 12 and one
    // before 750.
    EXPECT_THAT(bsh, StartsWith(std::string(kBshListHeader) + "\r\n  12,"));
    EXPECT_THAT(bsh, HasSubstr("\r\n 750,"));
}

TEST(ReportCli, RefusesTheContainerAndAMissingDirectory) {
    test::TempDir dir;
    const fs::path container = WriteContainerFixture(dir);
    const std::string before = test::ReadFile(container);
    CliResult r = Cli(dir, "report buildings " + Q(container) + " -o " + Q(container));
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(test::ReadFile(container), before);
    // Unlike palettes with its --out directory, report does not create a missing directory; it
    // fails and names the path.
    r = Cli(dir, "report bsh " + Q(container) + " -o " + Q(dir / "nowhere" / "BSH-Liste.txt"));
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("nowhere"));
    r = Cli(dir, "report list " + Q(container) + " -o " + Q(dir / "x.txt"));
    EXPECT_EQ(r.code, 2);
}

}  // namespace
}  // namespace gw
