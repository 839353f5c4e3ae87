#pragma once

#include "cli/commands/AbstractBaseCommand.hpp"

namespace cli::commands {

/// `list`: lists the project's files on the service.
class ListCommand : public AbstractBaseCommand {
public:
  ListCommand();

  /// Prologue, then the listing.
  void run() override;
};

} // namespace cli::commands
