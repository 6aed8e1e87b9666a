#pragma once
// The folders that exports and saves write into: created with every missing folder above
// them when an action starts, and the subfolders a newly chosen path directory gets.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

struct TProjectPaths;
struct TSettingsState;

// Creates dir and every missing folder above it. A failure is a FileError that names the
// folder, what it is for, and the system's reason.
void CreateOutputFolder(const std::filesystem::path& dir, std::string_view purpose);

// The folders the picture export of the chosen groups writes into at zoom level zoom (the
// graphics directory and its Shadows and Effects folders), created as CreateOutputFolder does.
// An unset graphics directory is left for the export to report.
void CreateExportFolders(const TSettingsState& settings, int zoom, bool normal, bool shadows,
                         bool effects);

// The directories that choosing a path panel (tag 0 .. 6) creates when missing: the three
// derived folders of a graphics directory, the Cluts folder of the elements directory, the
// chosen directory itself for the others.
std::vector<std::filesystem::path> PanelFolders(int tag, const std::string& chosen);

// Sets the path of panel tag 0 .. 6 to chosen (and, for a graphics directory, its derived
// folders). Returns the zoom level the panel selects (tags 0 .. 2), else -1.
int SetPanelPath(TProjectPaths& paths, int tag, const std::string& chosen);

// Creates the PanelFolders of a choice that are missing, one level deep: a folder whose parent
// is missing, or that cannot be created, stays absent, and the action that writes into it
// reports that later.
void CreatePanelFolders(int tag, const std::string& chosen);

}  // namespace gw
