#pragma once
// Runs the built gildwerk-cli with its output captured in files of a temporary folder.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace gw::test {

struct CliResult {
    int code = -1;
    std::string out, err;
    int64_t peakBytes = 0;  // RunCliMeasured only
};

// stdoutTo: where standard output goes instead of a file that is read back (out stays empty).
inline CliResult RunCli(const TempDir& dir, const std::string& args,
                        const std::string& stdoutTo = "") {
    const std::filesystem::path out = dir / "stdout.txt";
    const std::filesystem::path err = dir / "stderr.txt";
    const std::string cmd = std::string(GILDWERK_CLI) + " " + args + " >" +
                            (stdoutTo.empty() ? out.string() : stdoutTo) + " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    CliResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (stdoutTo.empty())
        r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

// RunCli in a process of its own, with that process's peak resident memory.
inline CliResult RunCliMeasured(const TempDir& dir, const std::string& args) {
    const std::filesystem::path out = dir / "stdout.txt";
    const std::filesystem::path err = dir / "stderr.txt";
    const std::string cmd = "exec " + std::string(GILDWERK_CLI) + " " + args + " >" + out.string() +
                            " 2>" + err.string();
    const ChildResult child = RunInChild([&]() -> std::string {
        ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        return "exec failed";
    });
    CliResult r;
    r.code = child.report.empty() ? child.exitCode : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    r.peakBytes = child.peakBytes;
    return r;
}

// A path as one shell word (the test folders hold no quotes).
inline std::string Quoted(const std::filesystem::path& p) {
    std::string quoted(1, '\'');
    quoted += p.string();
    quoted += '\'';
    return quoted;
}

// The short forms the CLI tests write their command lines with.
inline CliResult Cli(const TempDir& dir, const std::string& args) {
    return RunCli(dir, args);
}
inline std::string Q(const std::filesystem::path& p) {
    return Quoted(p);
}

}  // namespace gw::test
