// report: the text reports of the create page, Buildings.txt (full or short) and BSH-Liste.txt.
#include <memory>
#include <string>

#include "cli/Cli.h"
#include "core/ContainerState.h"
#include "core/Text.h"
#include "graphics/GraphicsState.h"
#include "session/OpenContainer.h"
#include "session/Reports.h"

namespace gw::cli {

namespace {

// Writes one of three text reports about a container to a file. Parsing fills a ReportOptions
// record and leaves a closure in ctx.action; RunReport then checks the target, opens the container
// into ctx.ws and builds the text from the state this left there. The result is written in one go
// at the end, so a container that fails to open leaves the target file as it was.
struct ReportOptions {
    std::string kind;
    std::string container;
    std::string out;
    bool noAutoCheck = false;
};

int RunReport(CliContext& ctx, const ReportOptions& o) {
    const auto container = PathFromUtf8(o.container);
    const auto out = PathFromUtf8(o.out);
    // Checked before the opening, so a target that would hit the container is refused without any
    // work done.
    RefuseOverwrite(container, out);
    TOpenOptions open;
    open.autoCheck = !o.noAutoCheck;
    open.writeSettings = false;
    if (!OpenContainer(ctx.ws, container, open))
        return 1;
    ctx.host.SetProgress(ProgressBar::Main, 0, 0);
    // "bsh" takes the BSH list; the other two kinds share one function and differ in its last
    // argument, false for "buildings" and true for "buildings-short".
    const std::string text =
        o.kind == "bsh" ? BshListText(ctx.ws.graphics.BshList)
                        : BuildingsReportText(ctx.ws.container.AnlagenGrid, o.kind != "buildings");
    WriteFileAtomically(out, text);
    return 0;
}

}  // namespace

void RegisterReportCommands(CLI::App& app, CliContext& ctx) {
    auto o = std::make_shared<ReportOptions>();
    CLI::App* report =
        app.add_subcommand("report",
                           "Write a text report of the container: Buildings.txt (full or short) or "
                           "BSH-Liste.txt, as the create page's buttons do");
    report->add_option("kind", o->kind, "buildings, buildings-short or bsh")
        ->required()
        ->check(CLI::IsMember({"buildings", "buildings-short", "bsh"}));
    // A missing container is an error of the command (exit code 1), not of its usage.
    report->add_option("container", o->container, "The container (Anlagen.dat or Anlagen.addon)")
        ->required();
    report->add_option("-o,--out", o->out, "The file to write (replaced whole)")
        ->required()
        ->type_name("FILE");
    report->add_flag("--no-auto-check", o->noAutoCheck,
                     "Keep the stored block counts of the few items known to be wrong");
    report->callback([&ctx, o] { ctx.action = [&ctx, o] { return RunReport(ctx, *o); }; });
}

}  // namespace gw::cli
