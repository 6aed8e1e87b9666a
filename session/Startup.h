#pragma once
// The window-free part of start-up: shared state, path presets, text resources, settings.
#include <optional>
#include <string>

namespace gw {

class Workspace;

inline constexpr const char* kBshListHeader = "ID,Encoding Regular,Encoding Shadow,Encoding Effect";

// Runs the start-up steps that need no window, in their order. Returns the message to show
// before the program ends when a resource file is missing, else nothing. Without useSettings
// (the CLI) Gildwerk.ini is neither written nor read and the paths keep their presets.
std::optional<std::string> InitWorkspace(Workspace& ws, const std::string& programDir,
                                         bool useSettings = true);

// The directory of the running executable, with a trailing separator.
std::string ExecutableDir();

}  // namespace gw
