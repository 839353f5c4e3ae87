#pragma once

#include <string>

namespace cli::commands::impl {

/// Saves the project's phrases as JSON to a file.
/// Not part of this build yet: process() reports that.
class DumpImpl {
public:
  DumpImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey, std::string readKey,
           std::string output, std::string branch);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();
};

} // namespace cli::commands::impl
