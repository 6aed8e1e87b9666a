// sample: writes Gildwerk's own sample container, for trying the program and the commands
// without the game's files.
#include <memory>
#include <string>

#include <fmt/format.h>

#include "cli/Cli.h"
#include "core/Text.h"
#include "sample/SampleContainer.h"

namespace gw::cli {

// Adds a subcommand that builds the sample container in memory and writes it to the path given.
// Parsing only fills the path string and stores the work in ctx.action, which main runs later. The
// string is held by a shared pointer because this function returns before parsing starts.
void RegisterSampleCommands(CLI::App& app, CliContext& ctx) {
    auto out = std::make_shared<std::string>();
    CLI::App* sample = app.add_subcommand(
        "sample",
        "Write Gildwerk's sample container: six items with every chunk kind, pictures "
        "in all three graphics groups and four colour tables");
    sample->add_option("out", *out, "The file to write (replaced whole)")
        ->required()
        ->type_name("OUT.dat");
    sample->callback([&ctx, out] {
        ctx.action = [out] {
            const auto path = PathFromUtf8(*out);
            const std::string bytes = sample::SampleContainerBytes();
            WriteFileAtomically(path, bytes);
            WriteStdout(fmt::format("{} bytes written to {}\n", bytes.size(), *out));
            return 0;
        };
    });
}

}  // namespace gw::cli
