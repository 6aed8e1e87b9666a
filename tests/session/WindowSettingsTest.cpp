#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/Settings.h"
#include "core/WindowSettings.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

struct Folder {
    test::TempDir dir;
    TSettingsState settings;
    Folder() {
        settings.programDir = dir.path().string() + "/";
        PresetPaths(settings);
        WriteSettings(settings, false);
        ReadSettings(settings);
    }
    std::string Ini() const { return test::ReadFile(dir / kSettingsFileName); }
};

TEST(WindowSettings, KeptBesideThePathsWhichStayAsTheyAre) {
    Folder f;
    const std::string paths = f.Ini();
    TWindowSettings w;
    w.geometry = "01d9d0cb0003";
    const std::string evil = "/x\r\n[PGM-PATHS]\r\nBSH=/evil";
    w.recentFiles = {"/data/Anlagen.dat", evil};
    WriteWindowSettings(f.settings, w);
    const std::string ini = f.Ini();
    EXPECT_EQ(ini.substr(0, paths.size()), paths);
    EXPECT_EQ(ini.substr(paths.size(), 11), "[Fenster]\r\n");

    const TProjectPaths before = f.settings.paths;
    ReadSettings(f.settings);
    EXPECT_EQ(f.settings.paths.bsh, before.bsh);
    const TWindowSettings back = ReadWindowSettings(f.settings);
    EXPECT_EQ(back.geometry, w.geometry);
    EXPECT_EQ(back.recentFiles, w.recentFiles);

    // Writing the paths (a panel chosen, a container opened) keeps the section.
    f.settings.paths.cluts = "/new/cluts";
    WriteSettings(f.settings, true);
    EXPECT_EQ(ReadWindowSettings(f.settings).recentFiles, w.recentFiles);
    EXPECT_NE(f.Ini().find("Cluts=/new/cluts\r\n"), std::string::npos);

    // A geometry that is not hexadecimal text is not written.
    w.geometry = "12\r\nBSH=/evil";
    WriteWindowSettings(f.settings, w);
    EXPECT_EQ(ReadWindowSettings(f.settings).geometry, "");
    ReadSettings(f.settings);
    EXPECT_EQ(f.settings.paths.bsh, before.bsh);
}

// The same settings again leave the file as it is (no write, no wait for the disk); other
// settings replace it. A second name for the file shows which: a replaced file has one name.
TEST(WindowSettings, AnUnchangedFileIsNotRewritten) {
    Folder f;
    const std::filesystem::path ini = f.dir / kSettingsFileName;
    TWindowSettings w;
    w.recentFiles = {"/data/Anlagen.dat"};
    WriteWindowSettings(f.settings, w);
    const std::string text = f.Ini();
    std::filesystem::create_hard_link(ini, f.dir / "second name");
    WriteWindowSettings(f.settings, w);
    WriteSettings(f.settings, true);
    EXPECT_EQ(std::filesystem::hard_link_count(ini), 2u);
    EXPECT_EQ(f.Ini(), text);

    w.recentFiles.push_back("/data/Anlagen.addon");
    WriteWindowSettings(f.settings, w);
    EXPECT_EQ(std::filesystem::hard_link_count(ini), 1u);
    EXPECT_EQ(ReadWindowSettings(f.settings).recentFiles, w.recentFiles);

    // A file that only starts with the text is not taken for it.
    const std::string longer = f.Ini();
    test::WriteFile(ini, longer + "x");
    WriteWindowSettings(f.settings, w);
    EXPECT_EQ(f.Ini(), longer);
}

// Settings written ahead (while an open reads its items) end as WriteWindowSettings would leave
// them: the prepared file where the text stayed the same, the text written anew where it did
// not, the file untouched where the writing was dropped, and an error where it could not be
// written.
TEST(WindowSettings, WrittenAheadAsWrittenAtOnce) {
    Folder f;
    const std::filesystem::path ini = f.dir / kSettingsFileName;
    auto folder = [&f] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(f.dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> files = folder();
    TWindowSettings w;
    w.recentFiles = {"/data/Anlagen.dat"};
    TWindowSettings other = w;
    AddRecentFile(other, "/data/Anlagen.addon");

    WriteWindowSettings(f.settings, other);
    const std::string otherText = f.Ini();
    WriteWindowSettings(f.settings, w);
    const std::string text = f.Ini();
    ASSERT_NE(text, otherText);

    {
        TWindowSettingsAhead ahead(f.settings, other);
        ahead.Write(f.settings, other);
    }
    EXPECT_EQ(f.Ini(), otherText);
    {
        TWindowSettingsAhead ahead(f.settings, w);
        ahead.Write(f.settings, other);  // came out otherwise
    }
    EXPECT_EQ(f.Ini(), otherText);
    {
        TWindowSettingsAhead ahead(f.settings, w);  // dropped
    }
    EXPECT_EQ(f.Ini(), otherText);
    EXPECT_EQ(folder(), files);

    std::filesystem::permissions(ini, std::filesystem::perms::owner_read);
    {
        TWindowSettingsAhead ahead(f.settings, w);
        EXPECT_THROW(ahead.Write(f.settings, w), FileError);
    }
    { TWindowSettingsAhead dropped(f.settings, w); }
    EXPECT_EQ(f.Ini(), otherText);
    EXPECT_EQ(folder(), files);
}

TEST(WindowSettings, RecentFilesLastFirstWithoutRepeats) {
    TWindowSettings w;
    for (int i = 0; i < 10; ++i)
        AddRecentFile(w, "/f" + std::to_string(i));
    AddRecentFile(w, "/f5");
    ASSERT_EQ(w.recentFiles.size(), kMaxRecentFiles);
    EXPECT_EQ(w.recentFiles[0], "/f5");
    EXPECT_EQ(w.recentFiles[1], "/f9");
    EXPECT_EQ(std::count(w.recentFiles.begin(), w.recentFiles.end(), "/f5"), 1);
    EXPECT_EQ(WindowSectionText(TWindowSettings{}), "");
}

}  // namespace
}  // namespace gw
