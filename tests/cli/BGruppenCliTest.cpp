/*
 * Runs the bgruppen commands of the built command line program and checks exit code, output files,
 * stdout and stderr. Each test works in its own TempDir, where it writes inputs, usually by
 * altering one spot of a valid text, and reads results back. WorkingText builds the expected
 * layout in-process, so the rewrite command is compared with the writer itself rather than with a
 * stored file.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "bgruppen/BGruppenState.h"
#include "bgruppen/BGruppenWriter.h"
#include "core/Text.h"
#include "session/Workspace.h"
#include "tests/cli/CliRun.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

using test::CliResult;
using test::Quoted;

// The arguments go through a shell, so callers wrap paths in Quoted. Every run captures its output
// in the same two files of dir, but their contents are already copied into the result when this
// returns.
CliResult RunBGruppen(const test::TempDir& dir, const std::string& args) {
    return test::RunCli(dir, "bgruppen " + args);
}

std::string WorkingText() {
    Workspace ws;
    // Mode 0 gives the layout that rewrite produces, one byte shorter than the originals.
    ws.bgruppen.originalsMode = 0;
    return BuildBGruppenText(ws.ForBGruppen());
}

TEST(BGruppenCli, OriginalsAndRewrite) {
    test::TempDir dir;
    const fs::path orig = dir / "orig.dat";
    CliResult r = RunBGruppen(dir, "originals -o " + Quoted(orig));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string original = test::ReadFile(orig);
    EXPECT_EQ(original.size(), 12681u);
    EXPECT_NE(original.find("  InfraTab:   -2,-2,-2,-1,-1,-1, 0, 0, 0,0,1,1,1,2"),
              std::string::npos);

    // Reading and writing as the buttons do gives the working-data layout.
    const fs::path out = dir / "out.dat";
    r = RunBGruppen(dir, "rewrite " + Quoted(orig) + " -o " + Quoted(out));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(test::ReadFile(out), WorkingText());

    // A changed value comes through.
    std::string changed = original;
    // The 17 characters replaced are the whole line with its \r\n, and the new line is just as
    // long. If the line were not found, replace would throw and the test would fail.
    changed.replace(changed.find("  Wohnmax:    8\r\n"), 17, "  Wohnmax:    9\r\n");
    test::WriteFile(dir / "changed.dat", changed);
    // out.dat still exists from the run before, so rewrite must also replace an earlier output.
    r = RunBGruppen(dir, "rewrite " + Quoted(dir / "changed.dat") + " -o " + Quoted(out));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(test::ReadFile(out).find("  Wohnmax:    9\r\n"), std::string::npos);

    // The input file is never the output.
    r = RunBGruppen(dir, "rewrite " + Quoted(orig) + " -o " + Quoted(orig));
    EXPECT_EQ(r.code, 1);
    // An exit code alone would not show that the input survived, so its bytes are compared as
    // well.
    EXPECT_EQ(test::ReadFile(orig), original);
}

TEST(BGruppenCli, RefusedAndFailedReadsWriteNothing) {
    test::TempDir dir;
    const TextList main = LoadTextList(test::ResourceDir() / "AMainStrings.txt");
    ASSERT_GT(main.size(), 495u);
    // The expected message comes from the text list, so the test follows its wording; it is
    // converted because stderr is compared as UTF-8.
    const std::string refusal = ConvertToUtf8(main[495]);

    test::WriteFile(dir / "other.dat", "[WAREN]\r\n  Id:   GOLD\r\n");
    CliResult r =
        RunBGruppen(dir, "rewrite " + Quoted(dir / "other.dat") + " -o " + Quoted(dir / "out.dat"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "out.dat"));

    // The text is valid except for one digit turned into a letter, so the failure can only come
    // from reading that number.
    std::string bad = WorkingText();
    bad.replace(bad.find("  Preis:    45\r\n"), 16, "  Preis:    4S\r\n");
    test::WriteFile(dir / "bad.dat", bad);
    r = RunBGruppen(dir, "rewrite " + Quoted(dir / "bad.dat") + " -o " + Quoted(dir / "out.dat"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("\"4S\" is an invalid integer"), std::string::npos) << r.err;
    // The output name is the one the refused run used, so this holds only if neither run created
    // the file.
    EXPECT_FALSE(fs::exists(dir / "out.dat"));

    r = RunBGruppen(dir, "show " + Quoted(dir / "missing.dat"));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(ConvertToUtf8(main[498])), std::string::npos) << r.err;
}

TEST(BGruppenCli, ShowPrintsTheDataSetAndNotes) {
    test::TempDir dir;
    // A file without its last two goods: the note goes to stderr, the entries are empty.
    std::string text = WorkingText();
    const size_t pelze = text.find("  Id:       PELZE");
    // The search for the next frame line starts at PELZE, so frames further up are passed over and
    // just the tail of the goods list is cut out.
    text.erase(pelze, text.find(";==", pelze) - pelze);
    test::WriteFile(dir / "b.dat", text);
    const CliResult r = RunBGruppen(dir, "show " + Quoted(dir / "b.dat"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("left empty: PELZE, HEILKRAEUTER"), std::string::npos) << r.err;

    // parse throws on anything that is not JSON, so a note printed to stdout would fail the test
    // here.
    const auto data = nlohmann::json::parse(r.out);
    EXPECT_EQ(data["ErzPreis"][0], 15);
    // WEIN has slot 11, so 12 is the removed PELZE; its price reads -1 instead of the entry being
    // dropped.
    EXPECT_EQ(data["Bedarfsgueter"][12]["Preis"], -1);
    EXPECT_EQ(data["Bedarfsgueter"][9]["IdSec"], 8);
    EXPECT_EQ(data["Bedarfsgueter"][5]["Climates2"], 22);
    const auto& pioniere = data["Gruppen"][0];
    // The comparison is exact: a value printed with float rounding, such as -0.1500000060, would
    // not match.
    EXPECT_EQ(pioniere["VermehrTab"][1], -0.15);
    EXPECT_EQ(pioniere["GoodsNeeds"][2]["Aufstieg"], true);
    EXPECT_EQ(pioniere["GoodsNeeds"][2]["Menge"], 0.4);
    EXPECT_EQ(pioniere["NoDowngrade"], true);
    EXPECT_EQ(data["Infrastruktur"][3]["Name"], "KIRCHE");
    EXPECT_EQ(data["StufenNames"][30], "INFRA_STUFE_TRIUMPH");
    // The list of names keeps its full length although two goods are absent from the file.
    EXPECT_EQ(data["BedarfsgutNames"].size(), 17u);
}

}  // namespace
}  // namespace gw
