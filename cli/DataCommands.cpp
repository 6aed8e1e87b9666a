// dump: every item of a container as JSON lines or CSV; diff: the items of two containers
// compared field by field and by their pixel data.
#include <memory>

#include "cli/Cli.h"
#include "core/ContainerState.h"
#include "core/Errors.h"
#include "core/FileSnapshot.h"
#include "core/Text.h"
#include "session/DataViews.h"
#include "session/OpenContainer.h"
#include "session/Startup.h"

namespace gw::cli {

namespace {

// Two subcommands read containers without changing them on disk through any write of their own:
// one prints the items of a container, the other compares two. Parsing fills a DataOptions record
// and stores a closure in ctx.action; the work starts when that action is called. Both paths load
// through Open, which fills a Workspace, and then hand its state to the dump or diff functions for
// text that goes to standard output. The comparison keeps its first container in ctx.ws and the
// second in a workspace of its own, so both are loaded at the same time.
struct DataOptions {
    std::string container, other;
    std::string format;
    bool noAutoCheck = false;
};

// False when the open failed (it has said why).
bool Open(Workspace& ws, IHost& host, const std::string& container, bool noAutoCheck) {
    TOpenOptions open;
    open.autoCheck = !noAutoCheck;
    open.writeSettings = false;
    const bool ok = OpenContainer(ws, PathFromUtf8(container), open);
    // The progress bar is reset before the result is returned, so a failed open clears it too.
    host.SetProgress(ProgressBar::Main, 0, 0);
    return ok;
}

int RunDump(CliContext& ctx, const DataOptions& o) {
    if (!Open(ctx.ws, ctx.host, o.container, o.noAutoCheck))
        return 1;
    WriteStdout(o.format == "csv" ? DumpCsv(ctx.ws.container) : DumpJsonLines(ctx.ws.container));
    return 0;
}

// Exit codes as diff(1): 0 the same, 1 different, 2 trouble.
int RunDiff(CliContext& ctx, const DataOptions& o) {
    // Errors end here instead of going on to the caller, because exit code 1 already means
    // "different" for this command.
    try {
        if (!Open(ctx.ws, ctx.host, o.container, o.noAutoCheck))
            return 2;
        // A second workspace keeps the opening of B from replacing the state of A; both report to
        // the same host.
        Workspace other(&ctx.host);
        // A returned message means that the setup failed; an empty result lets the comparison go
        // on.
        if (auto message = gw::InitWorkspace(other, ExecutableDir(), false))
            throw FileError(*message + " (program folder " + ExecutableDir() + ")");
        if (!Open(other, ctx.host, o.other, o.noAutoCheck))
            return 2;
        const TContainerDiff diff =
            DiffContainers(ctx.ws.files, ctx.ws.container, other.files, other.container);
        WriteStdout(o.format == "json" ? DiffJson(diff) : DiffText(diff));
        // Called inside the try and before the verdict, so an exception thrown while finishing the
        // output gives 2, not 0 or 1.
        FinishStdout();
        return diff.Equal() ? 0 : 1;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc derives from std::exception, so its handler has to come first to be
        // reached.
        ctx.host.ShowMessage(ActionErrorText("Out of memory"));
    } catch (const std::exception& e) {
        ctx.host.ShowMessage(ActionErrorText(e.what()));
    }
    return 2;
}

}  // namespace

void RegisterDataCommands(CLI::App& app, CliContext& ctx) {
    auto dumpOptions = std::make_shared<DataOptions>();
    // Set before capture_default_str below, which takes the current value as the default shown in
    // the help.
    dumpOptions->format = "json";
    CLI::App* dump = app.add_subcommand(
        "dump", "Print every item: its record as JSON, one item per line, or one CSV row each");
    dump->add_option("container", dumpOptions->container, "The container")->required();
    dump->add_option("--format", dumpOptions->format, "json (one record per line) or csv")
        ->check(CLI::IsMember({"json", "csv"}))
        ->capture_default_str();
    dump->add_flag("--no-auto-check", dumpOptions->noAutoCheck,
                   "Keep the stored block counts of the few items known to be wrong");
    // The closures hold the shared_ptr by value, which keeps the fields bound to the options alive
    // after this function returns; ctx is held by reference and must outlive the action.
    dump->callback([&ctx, dumpOptions] {
        ctx.action = [&ctx, dumpOptions] { return RunDump(ctx, *dumpOptions); };
    });

    auto diffOptions = std::make_shared<DataOptions>();
    diffOptions->format = "text";
    CLI::App* diff = app.add_subcommand(
        "diff",
        "Compare the items of two containers: items only in A or B, fields that differ, pixel "
        "data that differ (exit code 0 same, 1 different, 2 trouble)");
    diff->add_option("a", diffOptions->container, "The first container")->required();
    diff->add_option("b", diffOptions->other, "The second container")->required();
    diff->add_option("--format", diffOptions->format, "text or json")
        ->check(CLI::IsMember({"text", "json"}))
        ->capture_default_str();
    diff->add_flag("--no-auto-check", diffOptions->noAutoCheck,
                   "Keep the stored block counts of the few items known to be wrong");
    diff->callback([&ctx, diffOptions] {
        ctx.action = [&ctx, diffOptions] { return RunDiff(ctx, *diffOptions); };
    });
}

}  // namespace gw::cli
