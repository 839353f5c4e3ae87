#pragma once

#include "cli/commands/AbstractBaseCommand.hpp"

#include <string>
#include <vector>

namespace cli::commands {

/// Base of `upload` and `download`: the configuration file must exist, and both share the options for
/// simulating, quiet output, forcing, groups and extra parameters.
class AbstractDUCommand : public AbstractBaseCommand {
public:
  AbstractDUCommand(std::string name, std::string help);

  bool simulate() const;
  bool quiet() const;
  bool force() const;
  bool failOnGroups() const;
  /// The texts of -p/--param in command-line order, unsplit.
  const std::vector<std::string> &params() const;
  /// The GROUPS words in command-line order.
  const std::vector<std::string> &groups() const;
};

} // namespace cli::commands
