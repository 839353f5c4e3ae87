#pragma once

#include "cli/commands/AbstractBaseCommand.hpp"

namespace cli::commands {

/// `translate`: translates a text or a JSON file of items in realtime; prints no banner.
class TranslateCommand : public AbstractBaseCommand {
public:
  TranslateCommand();

  /// Prologue, the check that --text or --input is given (a configuration failure, exit 50, when neither is),
  /// then the translation.
  void run() override;

  bool quietHeader() const override { return true; }
};

} // namespace cli::commands
