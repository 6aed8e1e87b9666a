// A large file is loaded by mapping it; the image must still behave as a copy taken at the load.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "core/Errors.h"
#include "core/FileSnapshot.h"
#include "core/Primitives.h"
#include "session/Workspace.h"
#include "tests/support/TestSupport.h"

namespace gw {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

// Bytes that differ from position to position, so that a shifted or stale page shows.
std::string Pattern(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(seed + static_cast<char>(i * 7 + i / 4096));
    return s;
}

// Whether this process maps the file: the load took the mapping way.
bool MapsFile(const std::filesystem::path& path) {
    std::ifstream maps("/proc/self/maps");
    const std::string name = std::filesystem::canonical(path).string();
    for (std::string line; std::getline(maps, line);)
        if (line.size() >= name.size() &&
            line.compare(line.size() - name.size(), name.npos, name) == 0)
            return true;
    return false;
}

// Whether a read lease can be had on files in dir; where not, every load reads.
bool LeasesWork(const std::filesystem::path& dir) {
    const auto probe = dir / "probe";
    test::WriteFile(probe, "x");
    const int fd = ::open(probe.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    if (fd >= 0)
        ::close(fd);
    std::filesystem::remove(probe);
    return ok;
}

int OpenFileCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

// The image holds the bytes; when it had to grow for them, a zero byte follows.
void ExpectImageHolds(Workspace& ws, const std::string& bytes, bool grown = true) {
    const TFileImage& img = ws.files.containerImage();
    ASSERT_GE(img.Length(), bytes.size() + 1);
    EXPECT_EQ(ws.files.loadedSize, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(std::memcmp(img.Data(), bytes.data(), bytes.size()), 0);
    if (grown) {
        EXPECT_EQ(img.Data()[bytes.size()], 0);
    }
}

// Rewrites the file as other programs do, in this thread, another thread or another process.
void Rewrite(const std::filesystem::path& path, int flags, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

TEST(FileSnapshot, LaterChangesToTheFileNeverShowInTheImage) {
    const std::string original = Pattern(6 * kMiB + 123, 'a');
    const std::string shorter = Pattern(kMiB, 'q');
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> change;
    };
    const Case cases[] = {
        {"rewritten shorter", [&](auto& p) { Rewrite(p, O_TRUNC, shorter); }},
        {"overwritten in place", [&](auto& p) { Rewrite(p, 0, shorter); }},
        {"appended to", [&](auto& p) { Rewrite(p, O_APPEND, shorter); }},
        {"truncated by name", [&](auto& p) { ASSERT_EQ(::truncate(p.c_str(), 100), 0); }},
        {"rewritten by another thread",
         [&](auto& p) { std::thread([&] { Rewrite(p, O_TRUNC, shorter); }).join(); }},
        {"rewritten by another process",
         [&](auto& p) {
             const pid_t child = ::fork();
             ASSERT_GE(child, 0);
             if (child == 0) {
                 const int fd = ::open(p.c_str(), O_WRONLY | O_TRUNC);
                 _exit(fd >= 0 && ::write(fd, "new", 3) == 3 ? 0 : 1);
             }
             int status = 0;
             while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
             }
             EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
         }},
    };
    test::TempDir dir;
    const bool leases = LeasesWork(dir.path());
    if (!leases)
        std::cerr << "note: no file leases here; every load reads the file\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / "Anlagen.dat";
        test::WriteFile(path, original);
        RecordingHost host;
        Workspace ws{&host};
        ASSERT_TRUE(LoadFileImage(ws.files, ws.Host(), ws.texts, path));
        EXPECT_EQ(MapsFile(path), leases);
        c.change(path);
        EXPECT_NE(test::ReadFile(path), original);  // the change went through
        EXPECT_FALSE(MapsFile(path));
        ExpectImageHolds(ws, original);
    }
}

TEST(FileSnapshot, FileOpenForWritingElsewhereIsRead) {
    test::TempDir dir;
    const auto path = dir / "Anlagen.dat";
    const std::string original = Pattern(5 * kMiB, 'b');
    test::WriteFile(path, original);
    const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    RecordingHost host;
    Workspace ws{&host};
    ASSERT_TRUE(LoadFileImage(ws.files, ws.Host(), ws.texts, path));
    EXPECT_FALSE(MapsFile(path));
    ASSERT_EQ(::pwrite(writer, "changed", 7, 1000), 7);
    ::close(writer);
    ExpectImageHolds(ws, original);
}

// The image grows and never shrinks: behind a shorter file it keeps the longer one's bytes,
// whether either was mapped or read; and every mapping's descriptor goes with its image.
TEST(FileSnapshot, ShorterFileKeepsTheBytesBehindIt) {
    test::TempDir dir;
    const int filesBefore = OpenFileCount();
    {
        const std::string big = Pattern(7 * kMiB, 'c');
        const std::string smaller = Pattern(5 * kMiB, 'd');
        const std::string small = Pattern(1000, 'e');
        const std::string bigger = Pattern(8 * kMiB + 5, 'f');
        RecordingHost host;
        Workspace ws{&host};
        auto load = [&](const std::string& name, const std::string& bytes) {
            const bool grows = bytes.size() + 1 > ws.files.containerImage().Length();
            test::WriteFile(dir / name, bytes);
            ASSERT_TRUE(LoadFileImage(ws.files, ws.Host(), ws.texts, dir / name));
            ExpectImageHolds(ws, bytes, grows);
        };
        load("big", big);
        load("smaller", smaller);
        const TFileImage& img = ws.files.containerImage();
        EXPECT_EQ(img.Length(), big.size() + 1);
        EXPECT_EQ(std::memcmp(img.Data() + smaller.size() + 1, big.data() + smaller.size() + 1,
                              big.size() - smaller.size() - 1),
                  0);
        load("small", small);
        EXPECT_EQ(img.Data()[big.size() - 1], big.back());
        load("bigger", bigger);
        EXPECT_EQ(img.Length(), bigger.size() + 1);
    }
    EXPECT_EQ(OpenFileCount(), filesBefore);
}

// The bytes of all this process's mappings besides the heap's.
size_t MappedBytes() {
    std::ifstream maps("/proc/self/maps");
    size_t total = 0;
    for (std::string line; std::getline(maps, line);) {
        if (line.find("[heap]") != std::string::npos)
            continue;
        unsigned long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2)
            total += to - from;
    }
    return total;
}

// A mapped file starts on a huge-page boundary, where the system reads it in large blocks, and
// the room reserved to find that boundary is given back, at the mapping and at its end.
TEST(FileSnapshot, MappingStartsOnAHugePageBoundaryAndKeepsNoSpareRoom) {
    test::TempDir dir;
    const auto path = dir / "Anlagen.dat";
    const std::string original = Pattern(5 * kMiB + 77, 'h');
    test::WriteFile(path, original);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const size_t minLength : {original.size() + 1, 9 * kMiB}) {
        SCOPED_TRACE(minLength);
        const size_t before = MappedBytes();
        const TFileSnapshot snap = detail::MapFileUnleased(fd, original.size(), minLength);
        ASSERT_NE(snap.data, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(snap.data) % (2 * kMiB), 0u);
        EXPECT_GE(snap.length, minLength);
        EXPECT_EQ(MappedBytes() - before, snap.length);
        EXPECT_EQ(std::memcmp(snap.data, original.data(), original.size()), 0);
        EXPECT_EQ(snap.data[minLength - 1], 0);  // zero bytes behind the file
        UnmapFileSnapshot(snap.data, snap.length, snap.slot);
        EXPECT_EQ(MappedBytes(), before);
    }
    ::close(fd);
}

// Pages whose storage fails under the mapping (here: the file cut short, which the lease would
// otherwise prevent) read as zero bytes, and the next check reports it once.
TEST(FileSnapshot, UnreadablePagesReadAsZeroAndAreReported) {
    test::TempDir dir;
    const auto path = dir / "Anlagen.dat";
    const std::string original = Pattern(5 * kMiB, 'g');
    test::WriteFile(path, original);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const TFileSnapshot snap = detail::MapFileUnleased(fd, original.size(), original.size() + 1);
    ::close(fd);
    ASSERT_NE(snap.data, nullptr);
    EXPECT_EQ(snap.data[4 * kMiB], static_cast<uint8_t>(original[4 * kMiB]));
    EXPECT_NO_THROW(CheckSnapshotsReadable());

    ASSERT_EQ(::truncate(path.c_str(), 8192), 0);
    EXPECT_EQ(snap.data[100], static_cast<uint8_t>(original[100]));
    EXPECT_EQ(snap.data[4 * kMiB], 0);
    EXPECT_EQ(snap.data[original.size() - 1], 0);
    EXPECT_THROW(CheckSnapshotsReadable(), FileError);
    EXPECT_NO_THROW(CheckSnapshotsReadable());

    // An action that failed on such zero bytes reports the storage failure, not its own error
    // (a range error, say); the next failure has its own text again.
    const std::string rangeError = "Range check error: reading 4 byte(s) at position 9";
    EXPECT_EQ(snap.data[2 * kMiB], 0);
    EXPECT_THAT(ActionErrorText(rangeError),
                ::testing::HasSubstr("could no longer be read from its storage"));
    EXPECT_EQ(ActionErrorText(rangeError), rangeError);
    UnmapFileSnapshot(snap.data, snap.length, snap.slot);

    // A fault in any other mapping still ends the program, as without the handler.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            auto* p = static_cast<volatile uint8_t*>(
                ::mmap(nullptr, 4 * kMiB, PROT_READ, MAP_PRIVATE, other, 0));
            if (p != MAP_FAILED)
                std::printf("%d", p[3 * kMiB]);
        },
        "");
}

}  // namespace
}  // namespace gw
