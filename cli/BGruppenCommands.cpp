#include "cli/Cli.h"

namespace gw::cli {

void RegisterBGruppenCommands(CLI::App& /*app*/, CliContext& /*ctx*/) {}

}  // namespace gw::cli
