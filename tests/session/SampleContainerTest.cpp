/*
 * Opens the built-in sample container in a workspace and checks its contents, then exports its
 * graphics into a temporary directory and compares the files found there with expected counts and
 * names. A host that can answer "stop" interrupts the export at a chosen question, which shows
 * that no file is written afterwards or left half done. The last tests cover the folders an export
 * needs: one function creates a whole path or throws, the other creates one level and stays silent
 * on failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/ChunkKinds.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/Host.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "graphics/BlockRender.h"
#include "graphics/ColourTables.h"
#include "graphics/GraphicsState.h"
#include "sample/SampleContainer.h"
#include "session/OutputFolders.h"
#include "session/Workspace.h"
#include "tests/support/ContainerBuilder.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

// Files below dir, relative, with "/".
std::set<std::string> FilesBelow(const fs::path& dir) {
    // Directories are left out, so created but empty export folders don't change the count.
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files.insert(fs::relative(e.path(), dir).generic_string());
    return files;
}

// Says "stop" from the given question on, and notes how many files were written then.
class StoppingHost : public RecordingHost {
  public:
    int questions = 0;
    // A negative value means the host never stops and doesn't count its questions.
    int stopAt = -1;
    const TRenderState* render = nullptr;
    int64_t writtenAtStop = -1;
    bool CancelRequested() override {
        // With stopAt 7 the first seven questions get false and the eighth gets true; with 0 the
        // very first gets true. The count goes on rising, so every later answer is true as well.
        if (stopAt < 0 || ++questions <= stopAt)
            return false;
        // Only the first stop is noted. A file written after it would make the final count differ
        // from this one.
        if (writtenAtStop < 0 && render)
            writtenAtStop = FilesWrittenSoFar(*render);
        return true;
    }
};

struct Sample {
    // The host is declared before the workspace that holds its address, so it is constructed first
    // and destroyed last.
    StoppingHost host;
    Workspace ws{&host};
    test::TempDir dir;

    Sample() {
        test::InitTestWorkspace(ws);
        // Fatal gtest assertions can't be used in a constructor, so a failed open is thrown and
        // ends the test here.
        if (!test::OpenContainerBytes(ws, dir / sample::kSampleFileName,
                                      sample::SampleContainerBytes()))
            throw std::runtime_error("the sample did not open");
    }
    // The graphics directories below dir/out, made as a first export finds them: missing.
    fs::path SetOutput(int zoom) {
        // The directory is the same for all three zooms; a test that runs through them must clear
        // it in between.
        const fs::path out = dir / "out" / "AnlagenData" / "High";
        ws.settings.paths.gelaende[static_cast<size_t>(zoom)] = out.string();
        // The shadow and effects directories are built from the path set above, so this has to
        // come after it.
        ws.settings.paths.DeriveGraphicsPaths();
        ws.graphics.activeZoom = zoom;
        return out;
    }
};

TEST(SampleContainer, HasEveryChunkKindAllGroupsAndSeveralColourTables) {
    Sample s;
    EXPECT_TRUE(s.host.messages.empty());
    const TItemList& items = s.ws.container.itemList;
    ASSERT_EQ(items.size(), static_cast<size_t>(sample::kSampleItemCount));
    // A position above 0 means that the item has the chunk. Every kind must occur in every item,
    // not just somewhere in the sample.
    for (const TChunkDesc& d : ChunkDescs()) {
        size_t with = 0;
        for (const auto& item : items)
            with += d.Position(*item) > 0 ? 1 : 0;
        EXPECT_EQ(with, items.size()) << d.name;
    }
    EXPECT_EQ(s.ws.graphics.colourTables.size(), static_cast<size_t>(sample::kSampleTableCount));
    // Both colour slots of each item go into one set, so equal numbers count once and the size
    // tells how many different tables are in use.
    std::set<int32_t> tablesUsed;
    int withEffects = 0;
    for (const auto& item : items) {
        for (int slot = 0; slot < 2; ++slot)
            tablesUsed.insert(item->colors.values[static_cast<size_t>(slot)]);
        for (TGroupKind g : {kNormalGroup, kShadowGroup, kEffectsGroup}) {
            // Effects are optional, and an item without them at zoom 0 is skipped. Normal and
            // shadow groups, and effects once present, need blocks at all three zooms.
            const TGraphicsGroup& group = item->group(g);
            if (g == kEffectsGroup && group.zoom[0].blockCount == 0)
                continue;
            withEffects += g == kEffectsGroup ? 1 : 0;
            for (int z = 0; z < 3; ++z)
                EXPECT_GT(group.zoom[static_cast<size_t>(z)].blockCount, 0)
                    << item->entry.id << " zoom " << z;
        }
    }
    EXPECT_EQ(tablesUsed.size(), static_cast<size_t>(sample::kSampleTableCount));
    EXPECT_GE(withEffects, 2);
    // Every item has a title in the item grid.
    for (int r = 1; r < s.ws.container.AnlagenGrid.RowCount(); ++r)
        EXPECT_FALSE(s.ws.container.AnlagenGrid.Cell(4, r).empty()) << r;
}

TEST(SampleContainer, FirstExportCreatesTheMissingFoldersAndWritesEveryGroup) {
    Sample s;
    for (int zoom = 0; zoom < 3; ++zoom) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        const fs::path out = s.SetOutput(zoom);
        // Clears the files of the previous zoom, which would otherwise be counted again, and makes
        // the folders missing once more.
        fs::remove_all(s.dir / "out");
        CreateExportFolders(s.ws.settings, zoom, true, true, true);
        ASSERT_TRUE(SaveBitmapsButtonClick(s.ws.ForGraphics(), kRenderNormal));
        EXPECT_TRUE(s.host.messages.empty());
        // The sum below is 6 * 7 = 42 files for normal blocks and shadows plus 2 * 6 * 2 = 24 for
        // effects, 66 in all.
        const auto files = FilesBelow(out);
        // Per item 4 normal blocks (the second also as its second picture) and 2 shadows; 2
        // items with 6 effect frames, each also as its second picture.
        EXPECT_EQ(files.size(), 6u * (4 + 1 + 2) + 2u * 6 * 2);
        EXPECT_EQ(files.count("101-1s.png"), 1u);
        EXPECT_EQ(files.count("Shadows/106-1.png"), 1u);
        EXPECT_EQ(files.count("Effects/102-Rauch-5se.png"), 1u);
        for (const std::string& f : files)
            EXPECT_GT(fs::file_size(out / f), 60u) << f;
    }
}

TEST(SampleContainer, StoppedExportEndsBetweenTwoFilesAndKeepsThem) {
    // 0 stops before the first file, 1 after some output, and the larger values further into the
    // export.
    for (int stopAt : {0, 1, 7, 20}) {
        SCOPED_TRACE(testing::Message() << "stop at question " << stopAt);
        Sample s;
        const fs::path out = s.SetOutput(0);
        CreateExportFolders(s.ws.settings, 0, true, true, true);
        s.host.stopAt = stopAt;
        s.host.render = &s.ws.graphics.render;
        // The counter belongs to the render state and isn't assumed to start at 0, so the files of
        // this export are the difference.
        const int64_t before = s.ws.graphics.render.filesWritten;
        // A stopped export still returns true; stopping is not reported as a failure.
        ASSERT_TRUE(SaveBitmapsButtonClick(s.ws.ForGraphics(), kRenderNormal));
        const auto files = FilesBelow(out);
        EXPECT_EQ(static_cast<int64_t>(files.size()), s.ws.graphics.render.filesWritten - before);
        // Nothing is written once the export has been told to stop.
        EXPECT_EQ(s.ws.graphics.render.filesWritten, s.host.writtenAtStop);
        // A complete export at this zoom has 66 files, so fewer proves that the stop took effect.
        EXPECT_LT(files.size(), 66u);
        EXPECT_EQ(files.empty(), stopAt == 0);
        // A file is not to be left behind under a temporary name when the export ends early.
        for (const std::string& f : files)
            EXPECT_EQ(f.find(".tmp"), std::string::npos) << f;
    }
}

TEST(OutputFolders, MissingPathIsCreatedWholeAndAFailureNamesTheFolder) {
    test::TempDir dir;
    const fs::path deep = dir / "a" / "b" / "c";
    CreateOutputFolder(deep, "the pictures");
    EXPECT_TRUE(fs::is_directory(deep));
    CreateOutputFolder(deep, "the pictures");  // existing: nothing to do

    // A regular file standing where a parent directory is needed makes the creation fail whatever
    // the user's permissions are.
    test::WriteFile(dir / "file", "x");
    try {
        CreateOutputFolder(dir / "file" / "sub", "the exported pictures");
        FAIL() << "no error";
    } catch (const FileError& e) {
        // The message must hold the full path asked for, not just the part that blocked it, and
        // the description given by the caller.
        EXPECT_NE(std::string(e.what()).find((dir / "file" / "sub").string()), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("the exported pictures"), std::string::npos);
    }
}

TEST(OutputFolders, ChosenPanelPathsAndTheirFolders) {
    struct Case {
        int tag;
        std::vector<std::string> created;  // below the chosen directory
        int zoom;
    };
    // The zoom is the index of the graphics directory that a panel sets, or -1 for a panel that
    // sets none. An empty name in the list stands for the chosen directory itself.
    const Case cases[] = {
        {0, {"Shadows", "Effects", "Alpha"}, 0},
        {2, {"Shadows", "Effects", "Alpha"}, 2},
        {3, {"Cluts"}, -1},
        {6, {""}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag);
        test::TempDir dir;
        // The chosen directory exists for the graphics and elements panels; the block-list
        // panel creates its own (one level).
        const fs::path chosen = dir / "Gfx";
        if (c.tag != 6)
            fs::create_directory(chosen);
        TProjectPaths paths;
        EXPECT_EQ(SetPanelPath(paths, c.tag, chosen.string()), c.zoom);
        CreatePanelFolders(c.tag, chosen.string());
        for (const std::string& sub : c.created)
            EXPECT_TRUE(fs::is_directory(sub.empty() ? chosen : chosen / sub)) << sub;
        if (c.tag == 3) {
            EXPECT_EQ(paths.elements, chosen.string());
        }
        // Without this check -1 would turn into a huge index in the cast below.
        if (c.zoom >= 0) {
            const auto z = static_cast<size_t>(c.zoom);
            EXPECT_EQ(paths.gelaende[z], chosen.string());
            EXPECT_EQ(PathFromUtf8(paths.shadows[z]), chosen / "Shadows");
            EXPECT_EQ(PathFromUtf8(paths.alpha[z]), chosen / "Alpha");
        }
    }
    // One level only: a chosen directory whose parent is missing is left absent, silently.
    test::TempDir dir;
    const fs::path deep = dir / "missing" / "BSH";
    // Must return without an exception, unlike CreateOutputFolder, which creates missing parents.
    CreatePanelFolders(6, deep.string());
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
}  // namespace gw
