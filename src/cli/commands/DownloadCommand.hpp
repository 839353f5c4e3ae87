#pragma once

#include "cli/commands/AbstractDUCommand.hpp"

namespace cli::commands {

/// `download`: fetches the translated files and stores them in the project.
class DownloadCommand : public AbstractDUCommand {
public:
  DownloadCommand();

  /// Prologue, then the download.
  void run() override;
};

} // namespace cli::commands
