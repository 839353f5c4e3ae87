#pragma once

#include "cli/models/DownloadResponse.hpp"

#include <optional>
#include <string>

namespace cli::commands::impl {

/// Lists the project's content-delivery links: the metadata files, and per service file a ZIP of all its
/// languages and one link per language.
class CdnListImpl {
public:
  /// `url` is the endpoint of AbstractBaseCommand::getFinalUrl; the texts of -c, -k, -w, -r, -t and -b follow
  /// unchanged (empty for an option not given).
  CdnListImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey, std::string readKey,
              std::string tag, std::string branch);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

  /// Prints the links of `project`, or a warning when it has no content-delivery data.
  static void printLinks(const models::DownloadResponse &project);

private:
  std::string url_;
  std::string configPath_;
  std::optional<std::string> keyFile_;
  std::optional<std::string> writeKey_;
  std::optional<std::string> readKey_;
  std::string tag_;
  std::optional<std::string> branch_;
};

} // namespace cli::commands::impl
