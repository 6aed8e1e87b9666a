#include "graphics/ExportQueue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Errors.h"
#include "core/Host.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

namespace fs = std::filesystem;

std::string Name(int i) {
    return "f" + std::to_string(i) + ".png";
}
std::string Bytes(int i) {
    return "bytes of file " + std::to_string(i);
}

// A file that fails stops the export in its turn, whichever thread finds it failed and
// whether it fails while it is written or while it takes its name: the files before it and
// the lines in front of it are there, nothing after it. The failures: its folder is missing;
// its name is taken by a folder after the queue listed the names (so that it is written as a
// new file and fails only at its name).
TEST(ExportQueue, AFailedFileEndsTheOrder) {
    constexpr int kFiles = 40, kFailing = 23;
    for (const bool atName : {false, true}) {
        for (const int threads : {1, 2, 5}) {
            SCOPED_TRACE(testing::Message() << (atName ? "fails at its name" : "fails written")
                                            << ", " << threads << " threads");
            test::TempDir dir;
            RecordingHost host;
            bool failed = false;
            int64_t written = -1;
            {
                TExportQueue queue(host, threads);
                try {
                    for (int i = 0; i < kFiles; ++i) {
                        queue.AddDebugLine("line " + std::to_string(i));
                        const fs::path path =
                            i == kFailing && !atName ? dir / "missing" / Name(i) : dir / Name(i);
                        queue.SubmitBytes(Bytes(i), path);
                        if (i == 0 && atName)
                            fs::create_directories(dir / Name(kFailing) / "inside");
                        queue.SetProgress(ProgressBar::Save, i + 1, kFiles);
                    }
                    queue.Finish();
                } catch (const FileError&) {
                    failed = true;
                }
                written = queue.FilesWritten();
            }
            EXPECT_TRUE(failed);
            EXPECT_EQ(written, kFailing);
            for (int i = 0; i < kFiles; ++i) {
                if (i < kFailing) {
                    EXPECT_EQ(test::ReadFile(dir / Name(i)), Bytes(i)) << i;
                } else if (i > kFailing) {
                    EXPECT_FALSE(fs::exists(dir / Name(i))) << i;
                }
            }
            ASSERT_EQ(host.debugLines.size(), static_cast<size_t>(kFailing + 1));
            EXPECT_EQ(host.debugLines.back(), "line " + std::to_string(kFailing));
            ASSERT_EQ(host.progress.size(), static_cast<size_t>(kFailing));
            EXPECT_EQ(host.progress.back().position, kFailing);
            // Nothing of the export is left behind but its files and the squatting folder.
            size_t entries = 0;
            for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path()))
                ++entries;
            EXPECT_EQ(entries, static_cast<size_t>(kFailing) + (atName ? 1 : 0));
        }
    }
}

// The queue lists a folder's names when its first file goes there: a name that was there is
// written like any existing file (a link is followed); a name taken after the listing is
// replaced all the same.
TEST(ExportQueue, NamesTakenBeforeOrAfterTheListing) {
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        test::TempDir dir;
        fs::create_directory(dir / "out");
        fs::create_directory(dir / "elsewhere");
        test::WriteFile(dir / "elsewhere" / "real.png", "old");
        fs::create_symlink("../elsewhere/real.png", dir / "out" / "link.png");
        RecordingHost host;
        {
            TExportQueue queue(host, threads);
            queue.SubmitBytes("first", dir / "out" / "first.png");
            test::WriteFile(dir / "out" / "late.png", "made meanwhile");
            queue.SubmitBytes("new late", dir / "out" / "late.png");
            queue.SubmitBytes("new real", dir / "out" / "link.png");
            queue.Finish();
            EXPECT_EQ(queue.FilesWritten(), 3);
        }
        EXPECT_EQ(test::ReadFile(dir / "out" / "first.png"), "first");
        EXPECT_EQ(test::ReadFile(dir / "out" / "late.png"), "new late");
        EXPECT_TRUE(fs::is_symlink(dir / "out" / "link.png"));
        EXPECT_EQ(test::ReadFile(dir / "elsewhere" / "real.png"), "new real");
    }
}

}  // namespace
}  // namespace gw
