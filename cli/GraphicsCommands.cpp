#include "cli/Cli.h"

namespace gw::cli {

void RegisterGraphicsCommands(CLI::App& /*app*/, CliContext& /*ctx*/) {}

}  // namespace gw::cli
