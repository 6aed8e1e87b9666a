/*
 * Writes the sample container with the command line program, compares it with the bytes made in
 * this process, and lets items, stats and export read it. The steps build on the first one, so its
 * failure ends the test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sample/SampleContainer.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

TEST(SampleCli, WritesTheSampleThatTheOtherCommandsOpen) {
    test::TempDir dir;
    const fs::path file = dir / "Beispiel.dat";
    test::CliResult r = test::RunCli(dir, "sample " + test::Quoted(file));
    ASSERT_EQ(r.code, 0) << r.err;
    // Compares whole files: any change to the sample must reach the program and the test alike.
    EXPECT_EQ(test::ReadFile(file), sample::SampleContainerBytes());
    EXPECT_THAT(r.out, HasSubstr("written to"));

    // Six items with titles, every chunk kind in each.
    r = test::RunCli(dir, "items " + test::Quoted(file));
    ASSERT_EQ(r.code, 0) << r.err;
    for (const char* title : {"Wohnhaus", "Bäckerei", "Eiche", "Wachturm", "Brunnen", "Schmiede"})
        EXPECT_THAT(r.out, HasSubstr(title));
    r = test::RunCli(dir, "stats " + test::Quoted(file));
    ASSERT_EQ(r.code, 0) << r.err;
    r = test::RunCli(dir, "export " + test::Quoted(file) + " --out " + test::Quoted(dir / "png") +
                              " --mode all");
    ASSERT_EQ(r.code, 0) << r.err;
    // One file with a known name stands for the whole export.
    EXPECT_TRUE(fs::exists(dir / "png" / "Effects" / "106-Esse-0.png"));

    // Writing it again gives the same bytes; a folder that is missing is an error.
    ASSERT_EQ(test::RunCli(dir, "sample " + test::Quoted(file)).code, 0);
    EXPECT_EQ(test::ReadFile(file), sample::SampleContainerBytes());
    // The command does not create the parent folder, so this ends with exit code 1 and a message.
    r = test::RunCli(dir, "sample " + test::Quoted(dir / "missing" / "x.dat"));
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.empty());
}

}  // namespace
}  // namespace gw
