/*
 * Checks the testsave command by comparing its file with one that the same save function writes in
 * this process. WriteTestSaveFixture builds a container with three different items, and Expected
 * opens it in a Workspace and saves one of them. The first test runs the command for the two items
 * that can be saved and also reads the debug log. The second goes through missing items, missing
 * data and bad arguments, checking exit code, message and that no output file appears.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/ContainerState.h"
#include "core/Host.h"
#include "core/Text.h"
#include "session/OpenContainer.h"
#include "session/TestSave.h"
#include "session/Workspace.h"
#include "tests/cli/CliRun.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using test::CliResult;
using test::Q;

// Items 12 (all three graphics groups), 13 (no graphics) and 14 (no COLORS chunk).
fs::path WriteTestSaveFixture(const test::TempDir& dir) {
    test::ContainerBuilder b;
    b.AddTable(test::RampTable(1));
    test::ItemSpec full;
    full.id = 12;
    full.chunks = test::SampleChunks({1, 2, 3, 4, 7, 10, 11, 12, 14, 15, 17, 22});
    full.house = test::HouseSpec{};
    full.house->shadow = test::GroupSpec{};
    full.house->shadow->title = "Schatten";
    full.house->effects = test::GroupSpec{};
    full.house->effects->title = "Rauch";
    full.house->normal.title = "Haus";
    b.AddItem(full);
    test::ItemSpec plain;
    plain.id = 13;
    // Kind 22 is what separates this item from item 14, which is refused for its missing COLORS
    // chunk.
    plain.chunks = test::SampleChunks({2, 22});
    plain.house = test::HouseSpec{};
    // The house exists but has no graphics, which leads to the "ohne Texdata" line in the log.
    plain.house->zeroSize = true;
    b.AddItem(plain);
    test::ItemSpec noColors;
    noColors.id = 14;
    noColors.chunks = test::SampleChunks({2});
    noColors.house = test::HouseSpec{};
    b.AddItem(noColors);
    const fs::path file = dir / "Anlagen.dat";
    b.WriteTo(file);
    return file;
}

// What the test save writes for an item, made in this process.
std::string Expected(const fs::path& container, int32_t id, const fs::path& out) {
    // A fresh workspace for each call, so nothing is carried over from one item to the next.
    Workspace ws;
    test::InitTestWorkspace(ws);
    TOpenOptions options;
    options.writeSettings = false;
    // The save runs only if the container opened. A failure throws because gtest's ASSERT macros
    // cannot be used in a function that returns a value; the exception fails the calling test.
    if (!OpenContainer(ws, container, options) ||
        TestSaveItemById(ws, id, out) != TTestSaveResult::Written)
        throw std::runtime_error("no test save");
    return test::ReadFile(out);
}

TEST(TestSaveCli, WritesWhatTheTestSaveWrites) {
    test::TempDir dir;
    const fs::path file = WriteTestSaveFixture(dir);
    for (int32_t id : {12, 13}) {
        SCOPED_TRACE(id);
        // Each id gets an output file of its own, while the log path is the same in both rounds.
        // The log is therefore searched for substrings and not compared as a whole.
        const fs::path out = dir / ("Test-" + std::to_string(id) + ".dat");
        const CliResult r =
            test::RunCli(dir, "--debug-log " + Q(dir / "log.txt") + " testsave " + Q(file) + " " +
                                  std::to_string(id) + " -o " + Q(out));
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, "");
        const std::string written = test::ReadFile(out);
        EXPECT_THAT(written, StartsWith("ENTRY"));
        EXPECT_EQ(written, Expected(file, id, dir / "expected.dat"));
        const std::string log = test::ReadFile(dir / "log.txt");
        EXPECT_THAT(log, HasSubstr("\r\nTestsave " + PathToUtf8(out) + "\r\n"));
        // The log tells the two paths apart: item 12 has its texture blocks saved, item 13 is
        // noted as having none.
        EXPECT_THAT(log, HasSubstr(id == 12 ? "\r\nSaveTexturesBlocks\r\nFilesize:"
                                            : "\r\nID   13   ohne Texdata\r\n"));
    }
}

TEST(TestSaveCli, MissingItemOrColorsAndUsageErrors) {
    test::TempDir dir;
    const fs::path file = WriteTestSaveFixture(dir);
    const fs::path out = dir / "out.dat";
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    // Code 1 is for commands that are well formed but cannot be carried out, including an output
    // path equal to the container; code 2 is for a missing option or an id that is not a number.
    const Case cases[] = {
        {"testsave " + Q(file) + " 99 -o " + Q(out), 1, "There is no item 99"},
        {"testsave " + Q(file) + " 14 -o " + Q(out), 1, "Item 14 has no COLORS chunk"},
        {"testsave " + Q(file) + " 12 -o " + Q(file), 1, "never written"},
        {"testsave " + Q(dir / "missing.dat") + " 12 -o " + Q(out), 1, ""},
        {"testsave " + Q(file) + " 12", 2, "--out"},
        {"testsave " + Q(file) + " twelve -o " + Q(out), 2, "id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliResult r = test::RunCli(dir, c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // All cases share this path, so a file left by any of them would fail this check at once.
        // In the case that names the container as output, out is not part of the command.
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
}  // namespace gw
