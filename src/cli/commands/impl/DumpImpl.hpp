#pragma once

#include <string>

namespace cli::commands::impl {

/// Fetches the dump of the project's phrases and writes it, unchanged, to a file in the project tree.
class DumpImpl {
public:
  /// `url` is the endpoint of AbstractBaseCommand::getFinalUrl; the texts of -c, -k, -w, -r, the OUTPUT argument
  /// and -b follow unchanged (empty for an option not given).
  DumpImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey, std::string readKey,
           std::string output, std::string branch);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

private:
  std::string url_;
  std::string configPath_;
  std::string keyFile_;
  std::string writeKey_;
  std::string readKey_;
  std::string output_;
  std::string branch_;
};

} // namespace cli::commands::impl
