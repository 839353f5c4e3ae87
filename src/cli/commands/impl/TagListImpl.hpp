#pragma once

#include "cli/models/PublishTag.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::commands::impl {

/// Lists the project's release tags with their publication state as a table.
class TagListImpl {
public:
  TagListImpl(std::string url, std::string configPath, std::optional<std::string> keyFile,
              std::optional<std::string> writeKey, std::optional<std::string> readKey,
              std::optional<std::string> branch);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

  /// Prints the table of `tags`, or the warning "No tags found." when there are none.
  static void printTags(const std::vector<models::PublishTag> &tags);

private:
  std::string url_;
  std::string configPath_;
  std::optional<std::string> keyFile_;
  std::optional<std::string> writeKey_;
  std::optional<std::string> readKey_;
  std::optional<std::string> branch_;
};

} // namespace cli::commands::impl
