#pragma once

#include "cli/models/MergeConfig.hpp"

#include <optional>
#include <string>

namespace cli::commands::impl {

/// Merges two release tags into an output tag on the service: one POST of the merge settings with the write key.
class TagMergeImpl {
public:
  TagMergeImpl(std::string url, std::string configPath, std::optional<std::string> keyFile,
               std::optional<std::string> writeKey, std::optional<std::string> readKey, models::MergeConfig merge,
               std::optional<std::string> branch);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

private:
  std::string url_;
  std::string configPath_;
  std::optional<std::string> keyFile_;
  std::optional<std::string> writeKey_;
  std::optional<std::string> readKey_;
  models::MergeConfig merge_;
  std::optional<std::string> branch_;
};

} // namespace cli::commands::impl
