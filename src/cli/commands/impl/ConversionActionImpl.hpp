#pragma once

#include <optional>
#include <string>

namespace cli::commands::impl {

/// Fetches and prints the service's description of its format conversions (all of them, or one).
class ConversionActionImpl {
public:
  /// `servicePath` is "/v2/conversions/formats", or that path followed by "/" and a conversion type.
  ConversionActionImpl(std::string url, std::string configPath, std::optional<std::string> keyFile,
                       std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string servicePath,
                       std::optional<std::string> branch);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

private:
  std::string url_;
  std::string configPath_;
  std::optional<std::string> keyFile_;
  std::optional<std::string> writeKey_;
  std::optional<std::string> readKey_;
  std::string servicePath_;
  std::optional<std::string> branch_;
};

} // namespace cli::commands::impl
