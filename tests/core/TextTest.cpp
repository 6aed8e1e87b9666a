/*
 * Checks text conversion, line splitting and INI reading on small literal inputs, and the atomic
 * file writer on real files in a temporary folder. The writer tests prepare the folder, write,
 * then compare content, mode bits and the names present, so a leftover temporary file shows as an
 * extra name. The parameterised fixture runs its tests with an unnamed and with a named temporary
 * file. The last test forks a child that a signal kills during the write, and the parent then
 * inspects the folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <set>

#include "core/Errors.h"
#include "core/Ini.h"
#include "core/Text.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

// Input that is not valid UTF-8 is converted byte by byte: C0 AF is read as U+00C0 and U+00AF and
// comes out as C3 80 C2 AF, and the 80 that ends the surrogate becomes the euro sign.
TEST(ConvertToUtf8, ValidUtf8StaysOtherBytesAreWindows1252) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"K\xC3\xA4se", "K\xC3\xA4se"},                    // already UTF-8
        {"K\xE4se", "K\xC3\xA4se"},                        // ä in Windows-1252
        {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},            // € and Ÿ from the 0x80 block
        {"\x81", "\xC2\x81"},                              // unassigned: C1 control
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // overlong UTF-8 is not valid
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate is not valid
        {"ab\xC3", "ab\xC3\x83"},                          // cut sequence
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertToUtf8(c.in), c.out) << c.in;
}

TEST(SplitLines, AllLineEnds) {
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (TextList{"a", "b", "c", "d"}));
    // A line end closes a line and does not open another, so the final CR LF adds no empty entry,
    // while the doubled one in the middle gives exactly one.
    EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (TextList{"a", "", "b"}));
    EXPECT_EQ(SplitLines(""), TextList{});
}

TEST(Ini, CaseInsensitiveJunkTolerant) {
    // Both spellings of the section name feed one section: CLUTS comes from the first block and
    // bsh from the last. The Cluts under [Other] must not leak into it, and the spaces around "
    // CLUTS = /x/y " are dropped.
    const auto ini = TIniFile::Parse(
        "junk without equals\r\nkey=before any section\r\n[pgm-paths]\r\n CLUTS = /x/y \r\n"
        "=novalue\r\n[Other]\r\nCluts=z\r\n[PGM-PATHS]\r\nbsh=b\r\n");
    EXPECT_EQ(ini.ReadString("PGM-PATHS", "Cluts", "-"), "/x/y");
    EXPECT_EQ(ini.ReadString("PGM-PATHS", "BSH", "-"), "b");
    EXPECT_EQ(ini.ReadString("PGM-PATHS", "Anlagen", "-"), "-");
    EXPECT_EQ(ini.ReadString("other", "cluts", "-"), "z");
}

TEST(Ini, OverlongLineIsSkippedWhileStreaming) {
    test::TempDir dir;
    std::string text = "[PGM-PATHS]\nAnlagen=";
    // The value is three times the line limit, so the reader has to drop the whole rest of the
    // line, not just one buffer of it, and still be in [PGM-PATHS] when it reaches Cluts.
    text.append(3 * TIniFile::kMaxLine, 'x');
    text += "\nCluts=c\n";
    test::WriteFile(dir / "g.ini", text);
    const auto ini = TIniFile::Load(dir / "g.ini");
    EXPECT_FALSE(ini.Find("PGM-PATHS", "Anlagen"));
    EXPECT_EQ(ini.ReadString("PGM-PATHS", "Cluts", "-"), "c");
    EXPECT_FALSE(TIniFile::Load(dir / "missing.ini").Find("PGM-PATHS", "Cluts"));
}

// The text resources and the settings file are read the same way as a container: a FIFO in
// their place is refused (the settings read as empty) instead of waiting for a writer.
TEST(InputFiles, TextAndSettingsReadersRefuseAFifo) {
    test::TempDir dir;
    // The FIFO has no writer, so a plain blocking open for reading would hang the test here
    // instead of failing it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    try {
        LoadTextList(dir / "fifo");
        ADD_FAILURE() << "read";
    } catch (const FileError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("it is a FIFO (named pipe)"));
    }
    EXPECT_THROW(LoadTextList(dir.path()), FileError);
    EXPECT_THROW(LoadTextList(dir / "missing"), FileError);
    EXPECT_FALSE(TIniFile::Load(dir / "fifo").Find("PGM-PATHS", "Cluts"));
    test::WriteFile(dir / "list.txt", "a\r\nb");
    EXPECT_EQ(LoadTextList(dir / "list.txt"), (TextList{"a", "b"}));
}

TEST(WriteFileAtomically, ReplacesWholeAndFailsClearly) {
    test::TempDir dir;
    WriteFileAtomically(dir / "out.txt", "first version");
    // The second text is shorter than the first, so writing over the old file without cutting it
    // would leave a visible tail.
    WriteFileAtomically(dir / "out.txt", "2nd");
    EXPECT_EQ(test::ReadFile(dir / "out.txt"), "2nd");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_THROW(WriteFileAtomically(dir / "no" / "such" / "dir.txt", "x"), std::exception);
}

namespace fs = std::filesystem;

// Follows links, as stat does, and keeps the permission, setuid, setgid and sticky bits. A path
// that cannot be resolved gives 0, the same as a file without permissions.
mode_t Mode(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// Sets the umask for the scope.
struct UmaskScope {
    // The umask belongs to the whole process, so the previous value, which umask returns, has to
    // be put back for later tests.
    explicit UmaskScope(mode_t mask) : old(::umask(mask)) {}
    ~UmaskScope() { ::umask(old); }
    mode_t old;
};

// The error_code overload makes a loop of links answer false instead of throwing.
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

void Put(const fs::path& path, mode_t mode) {
    test::WriteFile(path, "old bytes");
    // The mode is set after the content is written, so the umask has no say in it and even mode 0
    // can be prepared.
    fs::permissions(path, fs::perms(mode));
}

// The way a careful editor saves, with either kind of temporary file (parameter: unnamed).
class WriteFileAtomicallyTest : public ::testing::TestWithParam<bool> {
  protected:
    void Write(const fs::path& path, std::string_view bytes) {
        detail::WriteFileAtomically(path, bytes, TFileSync::Replaced, GetParam());
    }
};

TEST_P(WriteFileAtomicallyTest, KeepsModeFollowsLinksAndTakesLongNames) {
    const std::string name235(235, 'n');
    // 255 bytes is the usual limit for a file name on Linux, so a temporary name made by
    // lengthening this one could not be created.
    const std::string name255(255, 'm');
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> before;
        std::string written;          // the name written to
        std::string changed;          // the file that must hold the new bytes
        mode_t mode;                  // its mode afterwards
        std::set<std::string> names;  // everything in the folder afterwards
    };
    // Under umask 027 a new file gets 0666 & ~027 = 0640. The replaced files use modes the umask
    // would cut, such as 0755 to 0750 or 0604 to 0600, so a mode that is not restored in full
    // shows.
    const Case cases[] = {
        {"new file: 0666 less the umask (027)", [](auto&) {}, "new", "new", 0640, {"new"}},
        {"0600 stays 0600", [](auto& d) { Put(d / "f", 0600); }, "f", "f", 0600, {"f"}},
        {"0755 stays 0755", [](auto& d) { Put(d / "f", 0755); }, "f", "f", 0755, {"f"}},
        {"0200 (write only) stays", [](auto& d) { Put(d / "f", 0200); }, "f", "f", 0200, {"f"}},
        {"relative link: the file it names is replaced, the link stays",
         [](auto& d) {
             // The link text "sub/real" counts from the link's own folder, not from the working
             // directory, and the replacement has to happen inside sub.
             fs::create_directory(d / "sub");
             Put(d / "sub" / "real", 0604);
             fs::create_symlink("sub/real", d / "link");
         },
         "link",
         "sub/real",
         0604,
         {"link", "sub"}},
        {"a chain of links, absolute and relative",
         [](auto& d) {
             Put(d / "real", 0600);
             fs::create_symlink("real", d / "second");
             fs::create_symlink(d / "second", d / "first");
         },
         "first",
         "real",
         0600,
         {"first", "second", "real"}},
        {"a dangling link: the file it names is made",
         [](auto& d) { fs::create_symlink("made", d / "link"); },
         "link",
         "made",
         0640,
         {"link", "made"}},
        {"a new name of 235 bytes", [](auto&) {}, name235, name235, 0640, {name235}},
        {"a name of 255 bytes replaced",
         [&](auto& d) { Put(d / name255, 0660); },
         name255,
         name255,
         0660,
         {name255}},
    };
    const UmaskScope mask(027);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        c.before(dir.path());
        ASSERT_NO_THROW(Write(dir / c.written, "new bytes"));
        EXPECT_EQ(test::ReadFile(dir / c.changed), "new bytes");
        EXPECT_EQ(Mode(dir / c.changed), c.mode);
        EXPECT_EQ(Names(dir.path()), c.names);
        // Where the two names differ, the name written to is a link, and it must still be one; a
        // rename over the link itself would turn it into a plain file.
        EXPECT_EQ(fs::is_symlink(dir / c.written), c.written != c.changed);
        // Names does not descend, so a temporary file left beside the link's target needs its own
        // check.
        if (fs::exists(dir / "sub")) {
            EXPECT_EQ(Names(dir / "sub"), std::set<std::string>{"real"});
        }
    }
}

// A file that may not be written, or is no file, is refused with the reason; nothing changes
// and nothing is left behind.
TEST_P(WriteFileAtomicallyTest, RefusesWhatMayNotBeWritten) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> before;
        const char* message;
    };
    const Case cases[] = {
        {"read-only file", [](auto& d) { Put(d / "f", 0444); }, "it is read-only"},
        {"no write bit at all", [](auto& d) { Put(d / "f", 0); }, "it is read-only"},
        {"read-only file behind a link",
         [](auto& d) {
             Put(d / "real", 0444);
             fs::create_symlink("real", d / "f");
         },
         "it is read-only"},
        {"a directory", [](auto& d) { fs::create_directory(d / "f"); }, "it is a directory"},
        {"a FIFO", [](auto& d) { ASSERT_EQ(::mkfifo((d / "f").c_str(), 0644), 0); },
         "it is a FIFO"},
        {"a loop of links",
         [](auto& d) {
             fs::create_symlink("g", d / "f");
             fs::create_symlink("f", d / "g");
         },
         std::strerror(ELOOP)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        c.before(dir.path());
        const std::set<std::string> names = Names(dir.path());
        // Content is read just for regular files, since opening the FIFO for reading would wait
        // for a writer.
        const std::string oldBytes = IsFile(dir / "f") ? test::ReadFile(dir / "f") : std::string();
        const mode_t oldMode = Mode(dir / "f");
        try {
            Write(dir / "f", "new bytes");
            ADD_FAILURE() << "written";
        } catch (const FileError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
            // The message has to name the path the caller gave, even when the read-only file is
            // the one behind the link.
            EXPECT_THAT(e.what(), ::testing::HasSubstr((dir / "f").string()));
        }
        EXPECT_EQ(Names(dir.path()), names);
        if (IsFile(dir / "f")) {
            EXPECT_EQ(test::ReadFile(dir / "f"), oldBytes);
        }
        EXPECT_EQ(Mode(dir / "f"), oldMode);
    }
}

// The name is replaced: other hard links keep the old content (a save by replacing).
TEST_P(WriteFileAtomicallyTest, OtherHardLinksKeepTheOldContent) {
    test::TempDir dir;
    Put(dir / "f", 0640);
    fs::create_hard_link(dir / "f", dir / "other");
    Write(dir / "f", "new bytes");
    EXPECT_EQ(test::ReadFile(dir / "f"), "new bytes");
    EXPECT_EQ(test::ReadFile(dir / "other"), "old bytes");
    EXPECT_EQ(Mode(dir / "f"), 0640u);
    // A count of 1 shows that f is now a file of its own and no longer shares its data with other.
    EXPECT_EQ(fs::hard_link_count(dir / "f"), 1u);
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"f", "other"}));
}

INSTANTIATE_TEST_SUITE_P(TemporaryFile, WriteFileAtomicallyTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Unnamed" : "Named"; });

// A run killed in the middle of writing (here by the file size limit) leaves the old file as
// it was, or no file, and nothing else.
TEST(WriteFileAtomically, KilledRunLeavesNothingBehind) {
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "replacing" : "new");
        test::TempDir dir;
        if (existing)
            Put(dir / "out", 0644);
        const std::set<std::string> names = Names(dir.path());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit noCore{0, 0};
            // The child writes 1 MiB against a limit of 4096 bytes, so SIGXFSZ strikes partway
            // through; the core limit of 0 suppresses a core dump.
            const rlimit small{4096, 4096};
            ::setrlimit(RLIMIT_CORE, &noCore);
            ::setrlimit(RLIMIT_FSIZE, &small);
            // An ignored signal is inherited across fork; the write would then fail with an error
            // and the child would live on.
            std::signal(SIGXFSZ, SIG_DFL);
            try {
                WriteFileAtomically(dir / "out", std::string(1 << 20, 'x'));
            } catch (...) {
            }
            // Leaves without running destructors or exit handlers, which belong to the parent's
            // test run. Reaching this line gives a normal exit status, which the parent reports as
            // a failure.
            _exit(0);
        }
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // Without proof that the signal ended the child, an unchanged folder would say nothing
        // about an interrupted write.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        EXPECT_EQ(Names(dir.path()), names);
        if (existing) {
            EXPECT_EQ(test::ReadFile(dir / "out"), "old bytes");
        }
    }
}

}  // namespace
}  // namespace gw
