/*
 * Runs the command line: it parses the arguments, runs the one action that the chosen command left
 * in the context, and turns errors into messages and exit codes. Results go to standard output
 * through WriteStdout, while messages and the progress bar share standard error and progressShown_
 * keeps them on separate lines. Output is buffered, so FinishStdout has to run before the program
 * ends, or a late write failure would go unnoticed. A mistyped command gets a suggestion found by
 * edit distance.
 */
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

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
    // An unfinished progress bar has no line end yet, so the line is closed first and the message
    // starts on its own line.
    if (progressShown_) {
        std::fputs("\n", stderr);
        progressShown_ = false;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void CliHost::SetProgress(ProgressBar, int position, int max) {
    // A negative value means the terminal has not been asked about yet; the answer is kept for
    // later calls. When standard error goes to a file or pipe, no bar is drawn.
    if (stderrIsTerminal_ < 0)
        stderrIsTerminal_ = ::isatty(STDERR_FILENO) ? 1 : 0;
    if (!stderrIsTerminal_)
        return;
    if (max <= 0) {
        if (progressShown_)
            std::fputs("\n", stderr);
        progressShown_ = false;
        return;
    }
    const int width = 40;
    // The product is taken in 64 bits because position * 40 can exceed an int. Position 30 of 120
    // gives 10 of the 40 marks; the clamp below keeps odd positions within the bar.
    const int filled = static_cast<int>(static_cast<int64_t>(position) * width / max);
    std::fprintf(stderr, "\r[%-*.*s] %d/%d", width, std::clamp(filled, 0, width),
                 "########################################", position, max);
    // At position == max the bar is complete: its line is ended here, and ShowMessage adds no
    // second line end.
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
    // The error flag must be read before fclose, which ends the stream. release() gives up
    // ownership first, so the stream is closed once and a second call returns at once.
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
    // Cleared so that an old error code is not reported as the reason; StdoutFailed prints "write
    // error" when the code stays 0.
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
    // Compares the files themselves, not the spelling of their paths, so a link to the input is
    // refused too. If the output does not exist yet, the result is false and no exception is
    // thrown.
    if (std::filesystem::equivalent(input, output, ec))
        throw FileError("Refusing to write " + PathToUtf8(output) +
                        ": it is the input file, which is never written");
}

namespace {

// Edits (insert, delete, replace, swap two neighbours) that turn a into b.
size_t EditDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the number of edits that turn the first i characters of a into the first j of b;
    // row 0 and column 0 are pure inserts and deletes.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two swapped neighbours cost one edit instead of two: "haed" to "head" gives 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> UnknownCommandMessage(CLI::App& app) {
    // The innermost command given: its subcommand is the one missing.
    CLI::App* level = &app;
    std::string prefix;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (CLI::App* sub : level->get_subcommands({}))
            if (sub->parsed()) {
                level = sub;
                prefix += sub->get_name() + " ";
                deeper = true;
                break;
            }
    }
    if (level->get_subcommands({}).empty())
        return std::nullopt;
    // Words that no command took stay with the outermost level.
    std::string word;
    for (const std::string& arg : app.remaining())
        if (!arg.empty() && arg.front() != '-') {
            word = arg;
            break;
        }
    if (word.empty())
        return std::nullopt;
    std::string nearest;
    size_t best = std::string::npos;
    std::string names;
    for (const CLI::App* sub : level->get_subcommands({})) {
        const std::string& name = sub->get_name();
        names += (names.empty() ? "" : ", ") + name;
        // A word that begins a command name counts as distance 1, however much is missing: "sam"
        // is 1 from "sample", not 3. On a tie the earlier command stays.
        const size_t distance = name.rfind(word, 0) == 0 ? 1 : EditDistance(word, name);
        if (distance < best) {
            best = distance;
            nearest = name;
        }
    }
    std::string message = "Unknown command \"" + prefix + word + "\"";
    // Short words may differ by two edits, longer ones by a third of their length: 8 letters allow
    // 2, 12 allow 4. Beyond that, all names at this level are listed.
    if (best <= std::max<size_t>(2, word.size() / 3))
        message += "; did you mean \"" + prefix + nearest + "\"?";
    else
        message += "; the commands are: " + names;
    return message + "\nRun with --help for more information.";
}

}  // namespace gw::cli

int main(int argc, char** argv) {
    using namespace gw::cli;
    CliContext ctx;
    CLI::App app{"Gildwerk command line: inspect and export the city-building game's data files"};
    app.set_help_all_flag("--help-all", "Show help for every command");
    app.require_subcommand(1);
    // CLI11 subcommands take this setting from their parent when they are created, so it must come
    // before the Register calls.
    app.fallthrough();  // --debug-log may stand before or after the command name
    app.add_option("--debug-log", ctx.debugLogPath,
                   "Write every debug-log line of the command to FILE (CR LF)")
        ->type_name("FILE");
    RegisterContainerCommands(app, ctx);
    RegisterDetailsCommands(app, ctx);
    RegisterGraphicsCommands(app, ctx);
    RegisterBGruppenCommands(app, ctx);
    RegisterReportCommands(app, ctx);
    RegisterHexCommands(app, ctx);
    RegisterSampleCommands(app, ctx);
    RegisterDataCommands(app, ctx);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asked first, because CLI11's own error would not suggest a name. Help requests also
        // arrive as a ParseError, with exit code 0; other parse errors return 2.
        if (const auto unknown = UnknownCommandMessage(app)) {
            ctx.host.ShowMessage(*unknown);
            return 2;
        }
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
        // The action's code is returned only after the output and the log have been finished
        // without an exception; otherwise the exit code is 1 even if the action returned 0.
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
    // An error has been reported already and the exit code is settled, so a further failure to
    // close the log is dropped.
    try {
        ctx.host.CloseDebugLog();
    } catch (const std::exception&) {
    }
    return 1;
}
