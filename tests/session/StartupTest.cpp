/*
 * Starts a workspace from a temporary program folder and checks what startup leaves behind:
 * settings, loaded texts and the settings file, or an error message when a resource file is
 * missing. InitWorkspace returns an empty optional on success, hence the ASSERT_FALSE before
 * anything else is examined. Further tests write settings, read them back into the same state and
 * compare, so that paths and the hex window's place survive the round trip whatever characters or
 * bad values the file holds.
 */
#include <gtest/gtest.h>

#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "graphics/GraphicsState.h"
#include "session/Startup.h"
#include "session/Workspace.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

// A program folder with minimal resource files; the line texts are our own test markers.
struct ProgramFolder {
    test::TempDir dir;
    // Initialised from dir, so it must stay declared after it. The slash at the end is needed
    // because the expected paths are made by plain concatenation, such as d + "AnlagenData/High".
    std::string programDir = dir.path().string() + "/";
    ProgramFolder() {
        std::string main;
        for (int i = 0; i < 500; ++i)
            main += "line " + std::to_string(i) + "\r\n";
        test::WriteFile(dir / "AMainStrings.txt", main);
        for (const char* f : {"AGridStrings.txt", "FORSCHTYPE.txt", "IDENTIFIERS.txt",
                              "INFRAMIN.txt", "PRODTYPE.txt", "WARE.txt", "BMPENCODING.txt"})
            test::WriteFile(dir / f, "A\r\nB\r\n");
        // The byte D6 is "Ö" in the single-byte Windows encoding. Startup must turn it into the
        // UTF-8 bytes C3 96, which the first test checks in RohstoffList.
        test::WriteFile(dir / "ROHSTOFF.txt", "ERZ Erz\r\nK\xD6HLE\r\n");
    }
};

TEST(Startup, NewSettingsFileHasThe13Lines) {
    ProgramFolder pf;
    Workspace ws;
    ASSERT_FALSE(InitWorkspace(ws, pf.programDir));
    const std::string d = pf.programDir;
    const std::string expected =
        "[PGM-INFO]\r\nAuthor=Gildwerk\r\nDate=December 2020\r\nVersion=1.1\r\n[PGM-PATHS]\r\n"
        "Anlagen=" +
        d + "\r\nGelaende=" + d + "AnlagenData/High\r\nGelaendeM=" + d +
        "AnlagenData/Medium\r\nGelaendeL=" + d + "AnlagenData/Low\r\nElements=" + d +
        "AnlagenData/Elements\r\nBGruppen=" + d + "AnlagenData/BGruppen\r\nCluts=" + d +
        "AnlagenData/Cluts\r\nBSH=" + d + "AnlagenData\r\n";
    EXPECT_EQ(test::ReadFile(pf.dir / "Gildwerk.ini"), expected);
    EXPECT_EQ(ws.settings.paths.cluts, d + "AnlagenData/Cluts");
    // The shadow directories have no key in the file; they are derived from the graphics directory
    // of the same zoom.
    EXPECT_EQ(ws.settings.paths.shadows[1], d + "AnlagenData/Medium/Shadows");
    EXPECT_EQ(ws.files.containerImage().Length(), 256u);
    EXPECT_EQ(ws.files.outputImage().Length(), 400000u);
    EXPECT_EQ(ws.texts.RohstoffList[1], "K\xC3\x96HLE");
    EXPECT_EQ(ws.graphics.BshList, TextList{kBshListHeader});
    EXPECT_TRUE(ws.container.containerBusy);
}

TEST(Startup, MissingKeysFallBack) {
    ProgramFolder pf;
    // Written before InitWorkspace, so startup reads this file instead of creating one with the
    // preset paths.
    test::WriteFile(pf.dir / "Gildwerk.ini", "[PGM-PATHS]\r\nCluts=/some/where\r\n");
    Workspace ws;
    ASSERT_FALSE(InitWorkspace(ws, pf.programDir));
    const std::string d = pf.programDir;
    EXPECT_EQ(ws.settings.paths.cluts, "/some/where");
    // The fallback differs by key: some paths become empty, others get a directory below the
    // program folder.
    EXPECT_EQ(ws.settings.paths.anlagen, "");
    EXPECT_EQ(ws.settings.paths.gelaende[0], "");
    EXPECT_EQ(ws.settings.paths.gelaende[1], d + "AnlagenData");
    EXPECT_EQ(ws.settings.paths.effects[0], "/Effects");
    EXPECT_EQ(ws.settings.paths.elements, d + "AnlagenData/Elements");
    EXPECT_EQ(ws.settings.paths.bsh, d + "AnlagenData");
}

// Every path comes back from the settings file as it was set. A line break in a path cannot
// start a key of its own, blanks at either end stay; an ordinary path is written as it is.
TEST(Startup, SettingsGiveBackEveryPath) {
    struct Case {
        std::string path;
        std::string line;  // how it stands in the file
    };
    // A value is quoted if it holds a line break, starts or ends with a blank, or starts with a
    // quote. Backslashes are doubled only inside quotes: C:\Gfx\H stays as it is, while the last
    // case, quoted for its leading blank, has both of its backslashes doubled.
    const Case cases[] = {
        {"/home/u/Gilde", "/home/u/Gilde"},
        {"C:\\Gfx\\H", "C:\\Gfx\\H"},
        {"/a b/with \"quotes\" = and ;", "/a b/with \"quotes\" = and ;"},
        {"", ""},
        {"/x\nCluts=/evil", "\"/x\\nCluts=/evil\""},
        {"/x\r\n[PGM-PATHS]\r\nBSH=/evil", "\"/x\\r\\n[PGM-PATHS]\\r\\nBSH=/evil\""},
        {" /leading", "\" /leading\""},
        {"/trailing\t ", "\"/trailing\t \""},
        {"\"/quoted\"", "\"\\\"/quoted\\\"\""},
        {"\"", "\"\\\"\""},
        {" \\ends in a backslash\\", "\" \\\\ends in a backslash\\\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ProgramFolder pf;
        Workspace ws;
        ASSERT_FALSE(InitWorkspace(ws, pf.programDir));
        TSettingsState& settings = ws.settings;
        const TProjectPaths before = settings.paths;
        settings.paths.anlagen = c.path;
        settings.paths.gelaende[2] = c.path;
        WriteSettings(settings, true);
        const std::string text = test::ReadFile(pf.dir / "Gildwerk.ini");
        // Searching from the line break before the key to the next key proves that the value fills
        // exactly one line.
        EXPECT_NE(text.find("\r\nAnlagen=" + c.line + "\r\nGelaende="), std::string::npos) << text;
        EXPECT_EQ(SplitLines(text).size(), 13u);
        ReadSettings(settings);
        EXPECT_EQ(settings.paths.anlagen, c.path);
        EXPECT_EQ(settings.paths.gelaende[2], c.path);
        // A path containing "\nCluts=/evil" must not change the neighbouring keys when the file is
        // read.
        EXPECT_EQ(settings.paths.cluts, before.cluts);
        EXPECT_EQ(settings.paths.bsh, before.bsh);
    }
}

// The hex window's place follows the paths in a section of its own and comes back; a value
// that is not four numbers with a positive size gives no place.
TEST(Startup, SettingsKeepTheHexWindowPlace) {
    ProgramFolder pf;
    Workspace ws;
    ASSERT_FALSE(InitWorkspace(ws, pf.programDir));
    TSettingsState& settings = ws.settings;
    EXPECT_FALSE(settings.hexWindow);
    // A negative position is valid, as on a screen left of the main one; only the size has to be
    // positive.
    settings.hexWindow = TWindowPlace{-20, 35, 900, 640};
    // With false the text leaves out the window section even though a place is set, so the 13
    // lines remain.
    EXPECT_EQ(SplitLines(SettingsText(settings, false)).size(), 13u) << "the New-file values";
    WriteSettings(settings, true);
    const std::string text = test::ReadFile(pf.dir / "Gildwerk.ini");
    EXPECT_NE(text.find("\r\nBSH="), std::string::npos);
    // Taking everything from the heading to the end also shows that this section comes last.
    EXPECT_EQ(text.substr(text.find("[PGM-WINDOWS]")),
              "[PGM-WINDOWS]\r\nHexWindow=-20,35,900,640\r\n");
    // Emptied first, so the place compared below can only come from the file.
    settings.hexWindow.reset();
    ReadSettings(settings);
    EXPECT_EQ(settings.hexWindow, (TWindowPlace{-20, 35, 900, 640}));

    // Too few or too many numbers, a zero or negative size, a letter, a blank after a comma, a
    // number beyond 32 bits and an empty value are all refused.
    for (const char* bad : {"1,2,3", "1,2,0,5", "1,2,3,-4", "a,2,3,4", "1,2,3,4,5", "1, 2,3,4",
                            "1,2,99999999999,4", ""}) {
        SCOPED_TRACE(bad);
        test::WriteFile(pf.dir / "Gildwerk.ini",
                        std::string("[PGM-WINDOWS]\r\nHexWindow=") + bad + "\r\n");
        // Starts from a valid place, so the check proves that reading a bad value clears the old
        // one.
        settings.hexWindow = TWindowPlace{1, 1, 1, 1};
        ReadSettings(settings);
        EXPECT_FALSE(settings.hexWindow);
    }
}

TEST(Startup, MissingResourceFiles) {
    struct Case {
        std::vector<const char*> removed;
        std::string message;
    };
    const Case cases[] = {
        {{"AMainStrings.txt"}, "File AMainStrings.txt not found"},
        {{"AGridStrings.txt", "WARE.txt"}, "line 497"},
        {{"WARE.txt"}, "line 499"},
        {{"BMPENCODING.txt"}, "line 499"},
    };
    for (const auto& c : cases) {
        ProgramFolder pf;
        for (const char* f : c.removed)
            std::filesystem::remove(pf.dir / f);
        Workspace ws;
        EXPECT_EQ(InitWorkspace(ws, pf.programDir).value_or("none"), c.message);
        // A failed start must not leave a new settings file behind.
        EXPECT_FALSE(std::filesystem::exists(pf.dir / "Gildwerk.ini"));
    }
}

TEST(Startup, ShortMainStringsIsARangeErrorWhenNeeded) {
    ProgramFolder pf;
    // With a single main string, the message for the missing WARE.txt at index 499 is out of
    // range, so startup throws instead of returning a text.
    test::WriteFile(pf.dir / "AMainStrings.txt", "only\r\n");
    std::filesystem::remove(pf.dir / "WARE.txt");
    Workspace ws;
    EXPECT_THROW(InitWorkspace(ws, pf.programDir), RangeError);
}

}  // namespace
}  // namespace gw
