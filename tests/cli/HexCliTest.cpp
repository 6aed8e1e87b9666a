/*
 * Runs the command line program on small files and containers written to a temporary folder and
 * compares its output and exit code with literal text. WriteBytes and WriteContainer supply the
 * input, Cli runs one command, and the tests check hexdump, find, stats and occurrences. The exit
 * codes checked are 0 for success, 1 for a failure while working and 2 for a command line that is
 * refused. The tests share no state, since each makes its own TempDir. The last test calls the
 * shell itself because its standard output must go to a device that refuses writes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/Text.h"
#include "tests/cli/CliRun.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using test::CliResult;

using test::Cli;

using test::Q;

// The name is fixed, so a second call with the same dir replaces the first file and both returned
// paths name the same one.
fs::path WriteBytes(const test::TempDir& dir, std::string_view bytes) {
    const fs::path file = dir / "data.bin";
    test::WriteFile(file, bytes);
    return file;
}

// Items 581 (HEAD, title "Haus") and 13 (VERSION2 and HEAD, no graphics).
fs::path WriteContainer(const test::TempDir& dir) {
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    test::ItemSpec a;
    a.id = 581;
    a.chunks = test::SampleChunks({2});
    a.house = test::HouseSpec{};
    a.house->normal.title = "Haus";
    // 581 goes in before 13, so the rows expected from stats and occurrences follow the order in
    // the container and not the order of the ids.
    b.AddItem(a);
    test::ItemSpec c;
    c.id = 13;
    c.chunks = test::SampleChunks({1, 2});
    b.AddItem(c);
    const fs::path file = dir / "Anlagen.dat";
    b.WriteTo(file);
    return file;
}

TEST(HexCli, Hexdump) {
    test::TempDir dir;
    std::string data;
    // Bytes 0 to 63 repeat the alphabet; bytes 64 to 69 hold their own index, which prints as
    // "@ABCDE". The 70 bytes make two full lines of 32 and a short one of 6.
    for (int i = 0; i < 70; ++i)
        data += static_cast<char>(i < 64 ? 'A' + i % 26 : i);
    const fs::path file = WriteBytes(dir, data);
    CliResult r = Cli(dir, "hexdump " + Q(file));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_THAT(SplitLines(r.out),
                ElementsAre("00000000: 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 "
                            "54 55 56 57 58 59 5A 41 42 43 44 45 46   "
                            "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF",
                            "00000020: 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54 55 56 57 58 59 "
                            "5A 41 42 43 44 45 46 47 48 49 4A 4B 4C   "
                            "GHIJKLMNOPQRSTUVWXYZABCDEFGHIJKL",
                            "00000040: 40 41 42 43 44 45   @ABCDE"));
    r = Cli(dir, "hexdump " + Q(file) + " --start 10 --line-length 8 --lines 2 --padding 1");
    ASSERT_EQ(r.code, 0) << r.err;
    // Padding 1 moves the first address to 10 + 1 = 0x0B and widens each row to 8 + 1 = 9 bytes,
    // while the address still advances by 8. That is why the T at 0x13 ends the first row and
    // begins the second.
    EXPECT_EQ(r.out,
              "0000000B: 4C 4D 4E 4F 50 51 52 53 54   LMNOPQRST\n"
              "00000013: 54 55 56 57 58 59 5A 41 42   TUVWXYZAB\n");
    r = Cli(dir, "hexdump " + Q(file) + " --start 70");
    // 70 is exactly the file size (0x46): the address is printed with no bytes behind it, and it
    // is not an error.
    EXPECT_EQ(r.out, "00000046:   \n");
    r = Cli(dir, "hexdump " + Q(file) + " --lines 0");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "");
    // A line in front of the file: the message, exit code 1.
    r = Cli(dir, "hexdump " + Q(file) + " --start -8");
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.err, HasSubstr("Range check error"));
}

TEST(HexCli, UsageErrors) {
    test::TempDir dir;
    const fs::path file = WriteBytes(dir, "some bytes");
    const fs::path container = WriteContainer(dir);
    const std::vector<std::string> commands = {"hexdump " + Q(file) + " --line-length 7",
                                               "hexdump " + Q(file) + " --line-length 513",
                                               "hexdump " + Q(file) + " --lines -1",
                                               "hexdump " + Q(file) + " --start x",
                                               "find " + Q(file),
                                               "find " + Q(file) + " ''",
                                               "occurrences " + Q(container) + " HE",
                                               "occurrences --file " + Q(file) + " s",
                                               "occurrences --file --title-only " + Q(file) + " so",
                                               "stats"};
    for (const std::string& args : commands) {
        const CliResult r = Cli(dir, args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.err;
        EXPECT_EQ(r.out, "") << args;
    }
}

TEST(HexCli, FindListsPositionsThenTheCount) {
    test::TempDir dir;
    std::string data(200, '.');
    for (size_t at : {3, 10, 23, 199})
        data.replace(at, 1, "A");
    // This puts a fifth A at 150, written after the loop so that a B follows it.
    data.replace(150, 2, "AB");
    const fs::path file = WriteBytes(dir, data);
    CliResult r = Cli(dir, "find " + Q(file) + " A");
    ASSERT_EQ(r.code, 0) << r.err;
    // Four of the five A's are reported. The one at 10, seven bytes behind the hit at 3, is not
    // listed, and the count agrees with the list, so a change to how the search goes on after a
    // hit shows up here.
    EXPECT_EQ(r.out, "3\n23\n150\n199\nFound 4\n");
    r = Cli(dir, "find " + Q(file) + " XYZ");
    EXPECT_EQ(r.out, "Found 0\n");
}

// A file large enough to be mapped and searched by several threads.
TEST(HexCli, FindInALargeFile) {
    test::TempDir dir;
    std::string data(9'500'000, '\x7F');
    std::string expected;
    // The positions are 1000 + k * 997001 for k = 0 to 9, the last being 8974009, which gives the
    // ten hits. The step is odd, so the hits fall at differing distances from any power-of-two
    // boundary.
    for (size_t at = 1000; at < data.size(); at += 997'001) {
        data.replace(at, 7, "GFXDATA");
        expected += std::to_string(at) + "\n";
    }
    // The beginning of the pattern in the last three bytes: it must not count as a hit, and
    // comparing it must not run past the end of the data.
    data.replace(data.size() - 3, 3, "GFX");
    const fs::path file = WriteBytes(dir, data);
    const CliResult r = Cli(dir, "find " + Q(file) + " GFXDATA");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, expected + "Found 10\n");
}

// Turns a compact string into the comma-separated columns of a stats row. A leading Y is always
// added, so the result has one flag more than found: "NY" becomes "Y,N,Y".
std::string Flags(const std::string& found) {
    std::string flags = "Y";
    for (char c : found)
        flags += c == 'Y' ? ",Y" : ",N";
    return flags;
}

TEST(HexCli, Stats) {
    test::TempDir dir;
    const fs::path container = WriteContainer(dir);
    const CliResult r = Cli(dir, "stats " + Q(container));
    ASSERT_EQ(r.code, 0) << r.err;
    // Each row has 1 + 32 flags. The second and third differ as the chunks do: item 581 has HEAD
    // without VERSION2 (N,Y), item 13 has both (Y,Y). The run of seven Y's appears only for 581,
    // the item with a house.
    EXPECT_THAT(
        SplitLines(r.out),
        ElementsAre("    581:  " + Flags("NY" + std::string(20, 'N') + "YYYYYYYNNN") + ",  Haus",
                    "     13:  " + Flags("YY" + std::string(30, 'N')) + ",  ", "Numitems  2"));
}

TEST(HexCli, Occurrences) {
    test::TempDir dir;
    const fs::path container = WriteContainer(dir);
    const std::string head = " 48 45 41 44 00 00 00 00 ";
    CliResult r = Cli(dir, "occurrences " + Q(container) + " HEAD --title-only --line-length 8");
    ASSERT_EQ(r.code, 0) << r.err;
    // The title column is 28 wide: "Haus" plus 24 blanks, or 28 blanks for the item without a
    // title. The eight bytes start at the match, so HEAD is followed by four zero bytes.
    EXPECT_EQ(r.out, " 581 Haus" + std::string(24, ' ') + head + " \n" + "  13 " +
                         std::string(28, ' ') + head + " \n");
    r = Cli(dir, "occurrences " + Q(container) + " VERSION2 --line-length 8 --padding 4");
    ASSERT_EQ(r.code, 0) << r.err;
    // Padding 4 starts the row four bytes into the match, so "VERSION2" shows from "ION2" on. Item
    // 581 has no such chunk and gets no row.
    EXPECT_EQ(r.out, "      13:  49 4F 4E 32 00 00 00 00  ION2....\n");

    // The file has 25 bytes and the second AB stands at 20, so eight bytes from there would need
    // 28.
    const fs::path file = WriteBytes(dir, "xxAB12345678xxxxxxxxAB123");
    r = Cli(dir, "occurrences --file " + Q(file) + " AB --with-text --line-length 8");
    EXPECT_EQ(r.code, 1);
    // The row of the first hit is written before the second one fails, so output and exit code 1
    // occur together.
    EXPECT_EQ(r.out, "       2 41 42 31 32 33 34 35 36  AB123456\n");
    EXPECT_THAT(r.err, HasSubstr("Range check error"));
    // One byte more than before: with padding -2 the second row covers bytes 18 to 25, the last
    // eight of the 26. The first row starts at byte 0. The position column still shows the hits, 2
    // and 20.
    const fs::path longer = WriteBytes(dir, "xxAB12345678xxxxxxxxAB1234");
    r = Cli(dir, "occurrences --file " + Q(longer) + " AB --line-length 8 --padding -2");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "       2 78 78 41 42 31 32 33 34  \n"
              "      20 78 78 41 42 31 32 33 34  \n");
}

TEST(HexCli, AFailedWriteEndsWithExitCode1) {
    test::TempDir dir;
    const fs::path file = WriteBytes(dir, std::string(100'000, 'A'));
    const std::vector<std::string> commands = {"hexdump " + Q(file) + " --lines 10000",
                                               "find " + Q(file) + " A"};
    for (const std::string& args : commands) {
        // Writes to /dev/full fail with "no space left on device". Standard error goes to a file
        // so that the message can still be read.
        const std::string cmd =
            std::string(GILDWERK_CLI) + " " + args + " >/dev/full 2>" + (dir / "err.txt").string();
        const int status = std::system(cmd.c_str());
        // The exit status has a meaning only if the process ended normally, so this has to hold
        // before WEXITSTATUS is used.
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 1) << args;
        EXPECT_THAT(test::ReadFile(dir / "err.txt"), HasSubstr("Cannot write to standard output"));
    }
}

}  // namespace
}  // namespace gw
