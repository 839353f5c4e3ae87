#pragma once

#include "cli/commands/AbstractBaseCommand.hpp"

namespace cli::commands {

/// `ios`: downloads the project's initial data file for iOS.
class IosCommand : public AbstractBaseCommand {
public:
  IosCommand();

  /// Copies the working directory and the colour choice (not the allow-exceptions choice), then downloads.
  void run() override;
};

} // namespace cli::commands
