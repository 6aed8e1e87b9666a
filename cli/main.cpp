#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "cli/Cli.h"
#include "core/Errors.h"
#include "core/FileSnapshot.h"
#include "core/Text.h"
#include "session/Startup.h"

namespace gw::cli {

void CliHost::AddDebugLine(std::string_view line) {
    if (!log_)
        return;
    std::fwrite(line.data(), 1, line.size(), log_.get());
    std::fwrite("\r\n", 1, 2, log_.get());
}

void CliHost::ShowMessage(std::string_view text) {
    if (progressShown_) {
        std::fputs("\n", stderr);
        progressShown_ = false;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void CliHost::SetProgress(ProgressBar, int position, int max) {
    if (!::isatty(STDERR_FILENO))
        return;
    if (max <= 0) {
        if (progressShown_)
            std::fputs("\n", stderr);
        progressShown_ = false;
        return;
    }
    const int width = 40;
    const int filled = static_cast<int>(static_cast<int64_t>(position) * width / max);
    std::fprintf(stderr, "\r[%-*.*s] %d/%d", width, std::clamp(filled, 0, width),
                 "########################################", position, max);
    progressShown_ = position < max;
    if (!progressShown_)
        std::fputs("\n", stderr);
}

void CliHost::OpenDebugLog(const std::filesystem::path& path) {
    log_.reset(std::fopen(path.c_str(), "wb"));
    if (!log_)
        throw FileError("Cannot create debug log " + PathToUtf8(path));
}

void CliHost::CloseDebugLog() {
    if (log_ && std::fclose(log_.release()) != 0)
        throw FileError("Cannot write debug log");
}

void CliContext::InitWorkspace() {
    if (auto message = gw::InitWorkspace(ws, ExecutableDir(), false))
        throw FileError(*message + " (program folder " + ExecutableDir() + ")");
}

void RefuseOverwrite(const std::filesystem::path& input, const std::filesystem::path& output) {
    std::error_code ec;
    if (std::filesystem::equivalent(input, output, ec))
        throw FileError("Refusing to write " + PathToUtf8(output) +
                        ": it is the input file, which is never written");
}

}  // namespace gw::cli

int main(int argc, char** argv) {
    using namespace gw::cli;
    CliContext ctx;
    CLI::App app{"Gildwerk command line: inspect and export the city-building game's data files"};
    app.set_help_all_flag("--help-all", "Show help for every command");
    app.require_subcommand(1);
    app.fallthrough();  // --debug-log may stand before or after the command name
    app.add_option("--debug-log", ctx.debugLogPath,
                   "Write every debug-log line of the command to FILE (CR LF)")
        ->type_name("FILE");
    RegisterContainerCommands(app, ctx);
    RegisterGraphicsCommands(app, ctx);
    RegisterBGruppenCommands(app, ctx);
    RegisterReportCommands(app, ctx);
    RegisterHexCommands(app, ctx);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return e.get_exit_code() == 0 ? 0 : 2;
    }
    try {
        if (!ctx.debugLogPath.empty())
            ctx.host.OpenDebugLog(ctx.debugLogPath);
        ctx.InitWorkspace();
        const int rc = ctx.action ? ctx.action() : 0;
        gw::CheckSnapshotsReadable();
        ctx.host.CloseDebugLog();
        return rc;
    } catch (const gw::GildwerkError& e) {
        ctx.host.ShowMessage(e.what());
    } catch (const std::bad_alloc&) {
        ctx.host.ShowMessage("Out of memory");
    } catch (const std::exception& e) {
        ctx.host.ShowMessage(e.what());
    }
    try {
        ctx.host.CloseDebugLog();
    } catch (const std::exception&) {
    }
    return 1;
}
