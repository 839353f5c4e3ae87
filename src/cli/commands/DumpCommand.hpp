#pragma once

#include "cli/commands/AbstractBaseCommand.hpp"

namespace cli::commands {

/// `dump` (hidden from help): saves the project's phrases to a JSON file.
class DumpCommand : public AbstractBaseCommand {
public:
  DumpCommand();

  /// Prologue, then the dump.
  void run() override;
};

} // namespace cli::commands
