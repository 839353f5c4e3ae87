#pragma once

#include <string>

namespace cli::commands::impl {

/// Downloads the project's initial data file for iOS and stores it, unchanged, in the project tree.
class IosImpl {
public:
  /// `url` is the endpoint of AbstractBaseCommand::getFinalUrl; the texts of -c, -k, -w, -r, -b, -t and -o
  /// follow unchanged (empty for an option not given).
  IosImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey, std::string readKey,
          std::string branch, std::string tag, std::string output);

  /// The address of the data: the endpoint cut before its first "/cli" (the whole endpoint when it has none)
  /// followed by "/ios".
  static std::string iosAddress(const std::string &url);

  /// Runs the whole download; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

private:
  std::string url_;
  std::string configPath_;
  std::string keyFile_;
  std::string writeKey_;
  std::string readKey_;
  std::string branch_;
  std::string tag_;
  std::string output_;
};

} // namespace cli::commands::impl
