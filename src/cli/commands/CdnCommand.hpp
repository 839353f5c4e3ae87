#pragma once

#include "cli/commands/AbstractBaseCommand.hpp"

namespace cli::commands {

/// `cdn`: lists the project's content-delivery links.
class CdnCommand : public AbstractBaseCommand {
public:
  CdnCommand();

  /// Prologue, then the listing.
  void run() override;
};

} // namespace cli::commands
