#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli::commands::impl {

/// Lists the project's languages with their statistics, optionally adding languages first.
/// Not part of this build yet: process() reports that.
class LanguagesImpl {
public:
  LanguagesImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey, std::string readKey,
                std::optional<std::vector<std::string>> languagesToAdd, std::string branch, bool csv);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();
};

} // namespace cli::commands::impl
