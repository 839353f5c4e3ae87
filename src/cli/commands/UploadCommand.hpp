#pragma once

#include "cli/commands/AbstractDUCommand.hpp"

namespace cli::commands {

/// `upload`: sends the project's localizable files to the service.
class UploadCommand : public AbstractDUCommand {
public:
  UploadCommand();

  /// Prologue, the content-length choice, then the upload.
  void run() override;
};

} // namespace cli::commands
