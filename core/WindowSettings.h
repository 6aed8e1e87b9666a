#pragma once
// What the program's main window remembers between runs, in a section of its own ([Fenster])
// of Gildwerk.ini after the paths, whose keys it leaves as they are: the window's place and
// size, and the containers opened last.
#include <cstddef>
#include <string>
#include <vector>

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
// Puts file first in the list (an earlier entry of it goes), keeping kMaxRecentFiles.
void AddRecentFile(TWindowSettings& window, const std::string& file);

}  // namespace gw
