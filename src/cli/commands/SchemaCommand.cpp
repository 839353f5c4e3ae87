#include "cli/commands/SchemaCommand.hpp"

#include "cli/Settings.hpp"
#include "cli/commands/ServiceEndpoint.hpp"
#include "cli/commands/impl/SchemaImpl.hpp"

namespace cli::commands {

using platform::cmdline::OptionKind;

SchemaCommand::SchemaCommand() : Command("schema", "Print JSON schema for the configuration file.") {
  addOption({.key = "url",
             .names = {"-u", "--url"},
             .valueName = "URL",
             .defaultValue = std::string(settings::kDefaultUrl),
             .hidden = true});
  addOption({.key = "testUrl",
             .names = {"--test"},
             .help = "Change URL to our testing server.",
             .kind = OptionKind::Flag,
             .hidden = true});
  addOption({.key = "localUrl",
             .names = {"--local"},
             .valueName = "PORT",
             .help = "Change URL to the local server with the given PORT.",
             .hidden = true});
}

void SchemaCommand::run() {
  // No prologue: working directory, colours and stack traces keep their start-up values.
  impl::SchemaImpl(chooseEndpoint(value("localUrl"), flag("testUrl"), value("url"))).process();
}

} // namespace cli::commands
