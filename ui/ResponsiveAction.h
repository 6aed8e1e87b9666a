#pragma once
// A long action that writes files one after another (the picture export, the palette save)
// while the window stays responsive: between two files the window repaints, scrolls and
// switches pages and the progress bar moves; clicks and keys are dropped, never replayed
// (TInputGuard); the buttons that would start another action are disabled; the action's
// "Abbrechen" button asks it to stop. The action asks IHost::CancelRequested() between two
// files and then stops cleanly: what it wrote so far stays.
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QAbstractButton;
class QWidget;

namespace gw {

class Workspace;

// How a responsive action ended.
enum class TActionEnd { Finished, Stopped, Failed };

struct TResponsiveControls {
    QAbstractButton* cancel = nullptr;  // "Abbrechen": enabled while the action runs
    std::vector<QWidget*> disabled;     // disabled while it runs, then as they were
};

// Runs body with the workspace's host replaced by one whose CancelRequested() lets the event
// loop run and answers whether "Abbrechen" was clicked since this action began (or the
// program's host asks to stop). Then calls report with how it ended, with the program's host
// back in place; after a failure the error goes on to the caller's action boundary.
void RunResponsiveAction(Workspace& ws, const TResponsiveControls& controls,
                         const std::function<void()>& body,
                         const std::function<void(TActionEnd)>& report);

// The line that reports how a file-writing action ended, e.g. "Export fertig: 12 Dateien nach
// FOLDER geschrieben" (what: "Export", "Paletten"; folder as the user reads it).
QString ActionEndText(const QString& what, TActionEnd end, int64_t files, const QString& folder);

}  // namespace gw
