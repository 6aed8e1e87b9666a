#pragma once
// The one small interface through which the core reports to whoever runs it:
// the GUI (debug memo, message boxes, progress bars), the CLI (stderr, log file) or a test.
#include <string>
#include <string_view>
#include <vector>

namespace gw {

enum class ProgressBar { Main, Palette, Save };

class IHost {
  public:
    virtual ~IHost() = default;
    // Appends one line to the debug log; never filters, numbers or time-stamps.
    virtual void AddDebugLine(std::string_view line) = 0;
    // A message box (GUI) or a line on stderr (CLI).
    virtual void ShowMessage(std::string_view text) = 0;
    // Lets the event loop run once between items of a long action.
    virtual void ProcessEvents() {}
    // Moves a progress bar: position out of max (max 0 resets the bar).
    virtual void SetProgress(ProgressBar /*bar*/, int /*position*/, int /*max*/) {}
    // True once the user has asked the running action to stop (an "Abbrechen" button, a signal).
    // Long actions ask between two units of work (two files, two items) and then stop cleanly;
    // what was written so far stays.
    virtual bool CancelRequested() { return false; }
};

// Discards everything; the default host of a fresh Workspace.
class NullHost : public IHost {
  public:
    void AddDebugLine(std::string_view) override {}
    void ShowMessage(std::string_view) override {}
};

// Keeps everything; used by tests.
class RecordingHost : public IHost {
  public:
    std::vector<std::string> debugLines;
    std::vector<std::string> messages;
    int processEventsCalls = 0;
    // Answer of CancelRequested(); a test sets it to stop an action.
    bool cancel = false;
    struct Progress {
        ProgressBar bar;
        int position;
        int max;
    };
    std::vector<Progress> progress;

    void AddDebugLine(std::string_view line) override { debugLines.emplace_back(line); }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void ProcessEvents() override { ++processEventsCalls; }
    bool CancelRequested() override { return cancel; }
    void SetProgress(ProgressBar bar, int position, int max) override {
        progress.push_back({bar, position, max});
    }
};

}  // namespace gw
