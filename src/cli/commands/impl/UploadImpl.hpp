#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli::commands::impl {

/// Uploads the localizable files that the configuration describes.
/// Not part of this build yet: process() reports that.
class UploadImpl {
public:
  UploadImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey, std::string readKey,
             std::string appVersion, std::vector<std::string> groups, std::vector<std::string> params,
             std::string project, std::string branch, std::optional<bool> skipLimitCheck, bool quiet, bool simulate,
             bool force, bool async, bool failOnGroups);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();
};

} // namespace cli::commands::impl
