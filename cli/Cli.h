#pragma once
// Shared pieces of gildwerk-cli: the host that reports on stderr and to the debug-log file,
// the workspace set up from the program folder, and the command registrations.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Host.h"
#include "session/Workspace.h"

namespace gw::cli {

class CliHost : public IHost {
  public:
    void AddDebugLine(std::string_view line) override;
    void ShowMessage(std::string_view text) override;
    void SetProgress(ProgressBar bar, int position, int max) override;
    // Every debug line goes to this file as well, CR LF ended.
    void OpenDebugLog(const std::filesystem::path& path);
    void CloseDebugLog();

  private:
    std::unique_ptr<FILE, int (*)(FILE*)> log_{nullptr, &std::fclose};
    bool progressShown_ = false;
    int stderrIsTerminal_ = -1;  // asked once, at the first progress
};

struct CliContext {
    CliHost host;
    Workspace ws{&host};
    std::string debugLogPath;
    // The command chosen on the command line; returns the exit code.
    std::function<int()> action;

    // Loads the text resources from the program folder; throws with a clear message if one
    // is missing.
    void InitWorkspace();
};

// Writes text to standard output. A write that fails is a FileError with the system's reason.
void WriteStdout(std::string_view text);
// Flushes standard output; a write that failed on the way or now is a FileError.
void FinishStdout();

// After a failed parse: the message for a command name that no command has, naming it and
// the nearest command ("Unknown command "exprt"; did you mean "export"?"), or nullopt.
std::optional<std::string> UnknownCommandMessage(CLI::App& app);

// Refuses an output path that is the container itself (the container is never written).
void RefuseOverwrite(const std::filesystem::path& input, const std::filesystem::path& output);

// Each group of commands registers itself here.
void RegisterContainerCommands(CLI::App& app, CliContext& ctx);  // items, show, palettes, testsave
void RegisterDetailsCommands(CLI::App& app, CliContext& ctx);    // details
void RegisterGraphicsCommands(CLI::App& app, CliContext& ctx);   // export, render
void RegisterBGruppenCommands(CLI::App& app, CliContext& ctx);   // bgruppen ...
void RegisterReportCommands(CLI::App& app, CliContext& ctx);     // report
void RegisterHexCommands(CLI::App& app, CliContext& ctx);     // hexdump, find, stats, occurrences
void RegisterSampleCommands(CLI::App& app, CliContext& ctx);  // sample
void RegisterDataCommands(CLI::App& app, CliContext& ctx);    // dump, diff

}  // namespace gw::cli
