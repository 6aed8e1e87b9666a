#pragma once
// What the program's main window remembers between runs, in a section of its own ([Fenster])
// of Gildwerk.ini after the paths, whose keys it leaves as they are: the window's place and
// size, and the containers opened last.
#include <cstddef>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "core/StagedFile.h"

namespace gw {

struct TSettingsState;

struct TWindowSettings {
    std::string geometry;                  // the window's geometry as hexadecimal text
    std::vector<std::string> recentFiles;  // the last opened first
};

inline constexpr size_t kMaxRecentFiles = 8;

// The [Fenster] section of Gildwerk.ini in programDir; empty when there is none.
TWindowSettings ReadWindowSettings(const TSettingsState& settings);
// The section's lines, CR LF ended; the empty text when there is nothing to remember.
std::string WindowSectionText(const TWindowSettings& window);
// Rewrites Gildwerk.ini with the current paths and this section. Throws FileError.
void WriteWindowSettings(const TSettingsState& settings, const TWindowSettings& window);
// WriteWindowSettings begun early: the file it will most likely write is written beside
// Gildwerk.ini and synced to disk on another thread while the caller goes on (an open reads its
// items meanwhile). Write then only renames it into place, or writes the file itself where its
// text came out otherwise. Dropped without Write, nothing of it stays (after waiting for the
// thread).
class TWindowSettingsAhead {
  public:
    TWindowSettingsAhead(const TSettingsState& settings, const TWindowSettings& window);
    ~TWindowSettingsAhead();
    TWindowSettingsAhead(const TWindowSettingsAhead&) = delete;
    TWindowSettingsAhead& operator=(const TWindowSettingsAhead&) = delete;
    // WriteWindowSettings(settings, window). Throws FileError, the thread's too.
    void Write(const TSettingsState& settings, const TWindowSettings& window);

  private:
    std::string text_;
    std::future<std::optional<TStagedFile>> staged_;
};

// Puts file first in the list (an earlier entry of it goes), keeping kMaxRecentFiles.
void AddRecentFile(TWindowSettings& window, const std::string& file);

}  // namespace gw
