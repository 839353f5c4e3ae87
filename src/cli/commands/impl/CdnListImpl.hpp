#pragma once

#include <string>

namespace cli::commands::impl {

/// Lists the project's content-delivery links.
/// Not part of this build yet: process() reports that.
class CdnListImpl {
public:
  CdnListImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey, std::string readKey,
              std::string tag, std::string branch);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();
};

} // namespace cli::commands::impl
