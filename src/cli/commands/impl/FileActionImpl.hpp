#pragma once

#include "cli/platform/http/Http.hpp"

#include <optional>
#include <string>

namespace cli::commands::impl {

/// Renames or deletes one file of the project on the service: one GET of the service path with the write key,
/// naming the file in "X-Parlento-File-ID".
class FileActionImpl {
public:
  /// `servicePath` is "/v2/files/rename" or "/v2/files/delete"; `extraHeaders` follow the file header and
  /// replace a header of the same name.
  FileActionImpl(std::string url, std::string configPath, std::optional<std::string> keyFile,
                 std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string servicePath,
                 std::string fileId, platform::http::Headers extraHeaders, std::optional<std::string> branch);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

private:
  std::string url_;
  std::string configPath_;
  std::optional<std::string> keyFile_;
  std::optional<std::string> writeKey_;
  std::optional<std::string> readKey_;
  std::string servicePath_;
  std::string fileId_;
  platform::http::Headers extraHeaders_;
  std::optional<std::string> branch_;
};

} // namespace cli::commands::impl
