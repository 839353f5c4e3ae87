#pragma once

#include <optional>
#include <string>

namespace cli::commands::impl {

/// Translates one text, or the items of a JSON input file, through the service's realtime machine translation
/// and prints only the result on standard output, so that scripts can use it.
class TranslateRealtimeImpl {
public:
  /// `url` is the endpoint of AbstractBaseCommand::getFinalUrl; the other values are the command's options as
  /// given (empty for an option not given; `fallback` none when blank).
  TranslateRealtimeImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey,
                        std::string readKey, std::string from, std::string to, std::string engine, std::string level,
                        std::optional<std::string> fallback, std::string text, std::string key, std::string input,
                        std::string branch, bool compact);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

private:
  std::string url_;
  std::string configPath_;
  std::string keyFile_;
  std::string writeKey_;
  std::string readKey_;
  std::string from_;
  std::string to_;
  std::string engine_;
  std::string level_;
  std::optional<std::string> fallback_;
  std::string text_;
  std::string key_;
  std::string input_;
  std::string branch_;
  bool compact_;
};

} // namespace cli::commands::impl
