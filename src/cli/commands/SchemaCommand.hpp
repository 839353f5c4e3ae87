#pragma once

#include "cli/platform/cmdline/Command.hpp"

namespace cli::commands {

/// `schema`: prints the JSON Schema of the configuration file. It works without configuration, so it has none
/// of the global options, only three hidden endpoint options, and never prints the banner.
class SchemaCommand : public platform::cmdline::Command {
public:
  SchemaCommand();

  /// Chooses the endpoint from its own options (as the other commands do) and prints the schema.
  void run() override;

  /// Always true: the schema goes to standard output alone.
  bool quietHeader() const { return true; }
};

} // namespace cli::commands
