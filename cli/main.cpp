#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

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
    if (!log_)
        return;
    const bool failed = std::ferror(log_.get()) != 0;
    if (std::fclose(log_.release()) != 0 || failed)
        throw FileError(std::string("Cannot write debug log: ") + std::strerror(errno));
}

namespace {

// Reported once: after a failed write the rest of the output is not tried again.
bool stdoutFailed = false;

[[noreturn]] void StdoutFailed(int err) {
    stdoutFailed = true;
    throw FileError(std::string("Cannot write to standard output: ") +
                    (err != 0 ? std::strerror(err) : "write error"));
}

}  // namespace

void WriteStdout(std::string_view text) {
    if (stdoutFailed)
        return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        StdoutFailed(errno);
}

void FinishStdout() {
    if (stdoutFailed)
        return;
    errno = 0;
    if (std::fflush(stdout) != 0)
        StdoutFailed(errno);
    // A write whose failure the buffer hid until now.
    if (std::ferror(stdout))
        StdoutFailed(0);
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
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::ostringstream out;
        app.exit(e, out, std::cerr);
        // The text of --help must reach standard output.
        try {
            WriteStdout(out.str());
            FinishStdout();
        } catch (const gw::GildwerkError& w) {
            ctx.host.ShowMessage(w.what());
            return 1;
        }
        return e.get_exit_code() == 0 ? 0 : 2;
    }
    try {
        if (!ctx.debugLogPath.empty())
            ctx.host.OpenDebugLog(ctx.debugLogPath);
        ctx.InitWorkspace();
        const int rc = ctx.action ? ctx.action() : 0;
        gw::CheckSnapshotsReadable();
        FinishStdout();
        ctx.host.CloseDebugLog();
        return rc;
    } catch (const std::bad_alloc&) {
        ctx.host.ShowMessage(gw::ActionErrorText("Out of memory"));
    } catch (const std::exception& e) {
        ctx.host.ShowMessage(gw::ActionErrorText(e.what()));
    }
    // What the action printed before the error must still arrive, or be reported.
    try {
        FinishStdout();
    } catch (const gw::GildwerkError& e) {
        ctx.host.ShowMessage(e.what());
    }
    try {
        ctx.host.CloseDebugLog();
    } catch (const std::exception&) {
    }
    return 1;
}
