#include "cli/Cli.h"

namespace gw::cli {

void RegisterContainerCommands(CLI::App& /*app*/, CliContext& /*ctx*/) {}

}  // namespace gw::cli
