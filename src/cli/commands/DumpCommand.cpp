/*
 * Declares the hidden `dump` command with one positional output argument; run performs the base
 * prologue and passes the endpoint, configuration, keys, first output value and branch to the
 * dump.
 */
#include "cli/commands/DumpCommand.hpp"

#include "cli/commands/impl/DumpImpl.hpp"

namespace cli::commands {

DumpCommand::DumpCommand()
    : AbstractBaseCommand(ConfigCheck::None, BranchOption::Shown, "dump", "Dump project phrases to a JSON file",
                          /*hidden=*/true) {
  addArgument({.key = "output", .help = "Output file for the dump JSON"});
}

void DumpCommand::run() {
  AbstractBaseCommand::run();
  impl::DumpImpl(getFinalUrl(), config(), keyFile(), writeKey(), readKey(), values("output").front(), branch())
      .process();
}

} // namespace cli::commands
