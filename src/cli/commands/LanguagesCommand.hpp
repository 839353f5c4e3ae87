#pragma once

#include "cli/commands/AbstractBaseCommand.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli::commands {

/// `languages`: lists the project's languages with their statistics, as a table or as CSV.
class LanguagesCommand : public AbstractBaseCommand {
public:
  LanguagesCommand();

  /// Prologue, then the listing.
  void run() override;

  /// The languages of an -a/--add text: split at ",", trimmed, empty items dropped, in order; none when no item
  /// remains.
  static std::optional<std::vector<std::string>> languagesToAdd(std::string_view add);
};

} // namespace cli::commands
