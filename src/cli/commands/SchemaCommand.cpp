#include "cli/commands/SchemaCommand.hpp"

#include "cli/commands/ServiceEndpoint.hpp"
#include "cli/commands/impl/SchemaImpl.hpp"

namespace cli::commands {

SchemaCommand::SchemaCommand() : Command("schema", "Print JSON schema for the configuration file.") {
  EndpointOptions endpoint = endpointOptions();
  addOption(std::move(endpoint.url));
  addOption(std::move(endpoint.testUrl));
  addOption(std::move(endpoint.localUrl));
}

void SchemaCommand::run() {
  // No prologue: working directory, colours and stack traces keep their start-up values.
  impl::SchemaImpl(chooseEndpoint(value("localUrl"), flag("testUrl"), value("url"))).process();
}

} // namespace cli::commands
