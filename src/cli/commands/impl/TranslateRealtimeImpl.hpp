#pragma once

#include <optional>
#include <string>

namespace cli::commands::impl {

/// Translates a text or a JSON file of items in realtime through the service.
/// Not part of this build yet: process() reports that.
class TranslateRealtimeImpl {
public:
  TranslateRealtimeImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey,
                        std::string readKey, std::string from, std::string to, std::string engine, std::string level,
                        std::optional<std::string> fallback, std::string text, std::string key, std::string input,
                        std::string branch, bool compact);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();
};

} // namespace cli::commands::impl
