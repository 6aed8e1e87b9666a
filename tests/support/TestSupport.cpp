/*
 * Gives the tests temporary directories, whole-file reading and writing, and a way to run work in
 * a child process and measure its memory. The file helpers throw std::runtime_error on failure.
 * RunInChild forks, takes the child's report through a pipe and then collects its exit status and
 * peak memory.
 */
#include "tests/support/TestSupport.h"

#include "core/StringGrid.h"

#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace gw::test {

// mkdtemp replaces the six X in the string itself, so tmpl must be writable and holds the real
// name only after the call.
TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "gildwerk-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    // With an error_code, a directory that cannot be removed is left behind instead of raising an
    // exception in the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::filesystem::path ResourceDir() {
    return std::filesystem::path(GILDWERK_SOURCE_DIR) / "resources";
}

// Only the calling thread exists in the child, so body must not wait for another thread of the
// test process.
ChildResult RunInChild(const std::function<std::string()>& body) {
    int fds[2];
    // Close-on-exec matters when body starts another program: the write end closes there, and the
    // parent reads an empty report.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Output still buffered would be copied into the child and could appear twice.
    std::fflush(nullptr);
    // The child starts with our resident pages: what earlier tests freed is given back first,
    // so that it does not count for the child's peak.
    ::malloc_trim(0);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        int code = 0;
        try {
            report = body();
        } catch (const std::exception& e) {
            report = std::string("exception: ") + e.what();
            code = 1;
        } catch (...) {
            report = "exception";
            code = 1;
        }
        // A write can take just part of the report, so it goes on from done; an interrupted call
        // is repeated.
        for (size_t done = 0; done < report.size();) {
            const ssize_t n = ::write(fds[1], report.data() + done, report.size() - done);
            if (n <= 0 && errno != EINTR)
                break;
            done += n > 0 ? static_cast<size_t>(n) : 0;
        }
        ::_exit(code);
    }
    ::close(fds[1]);
    // Our write end is closed by now, otherwise read would never see the end. The report is read
    // before wait4 because a child with more than the pipe holds blocks until someone reads.
    ChildResult result;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            result.report.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0)
        if (errno != EINTR)
            throw std::runtime_error("wait4 failed");
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Linux gives ru_maxrss in units of 1024 bytes.
    result.peakBytes = int64_t{usage.ru_maxrss} * 1024;
    return result;
}

std::vector<std::string> RowTexts(const TStringGrid& grid, int row) {
    const auto cells = grid.Row(row);
    return {cells.begin(), cells.end()};
}

}  // namespace gw::test
