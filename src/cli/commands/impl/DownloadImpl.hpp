#pragma once

#include <string>
#include <vector>

namespace cli::commands::impl {

/// Downloads the translated files and writes them where the configuration says.
/// Not part of this build yet: process() reports that.
class DownloadImpl {
public:
  DownloadImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey, std::string readKey,
               std::vector<std::string> groups, std::vector<std::string> params, std::string tag, std::string branch,
               bool quiet, bool simulate, bool failOnGroups);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();
};

} // namespace cli::commands::impl
