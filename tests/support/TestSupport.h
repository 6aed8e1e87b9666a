#pragma once
// Small helpers shared by the tests.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Sanitizers.h"

namespace gw {
class TStringGrid;
}

namespace gw::test {

// Under AddressSanitizer or ThreadSanitizer the peak memory of a process says nothing about the
// program's own (shadow memory, quarantine); tests that bound it only check the outcome there.
#if defined(GILDWERK_ASAN) || defined(GILDWERK_TSAN)
inline constexpr bool kPeakMemoryMeasurable = false;
#else
inline constexpr bool kPeakMemoryMeasurable = true;
#endif

// A fresh temporary directory, removed when the object goes.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFile(const std::filesystem::path& path);

// The folder of the shipped text resource files in the source tree.
std::filesystem::path ResourceDir();

// A grid row as a vector of its texts, for comparing rows.
std::vector<std::string> RowTexts(const TStringGrid& grid, int row);

// What a child process ran by RunInChild did.
struct ChildResult {
    int exitCode = -1;      // -1 when a signal ended it
    int64_t peakBytes = 0;  // its peak resident memory, the pages it shared with us included
    std::string report;     // what the body returned, or "exception: " and its message
};

// Runs body in a forked child process (which ends with _exit, so nothing of the test process
// runs twice) and waits for it: for what a piece of work costs in memory, measured apart from
// this process. The body may also exec another program; its report is then empty.
ChildResult RunInChild(const std::function<std::string()>& body);

}  // namespace gw::test
