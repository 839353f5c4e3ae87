#pragma once

#include <optional>
#include <string>

namespace cli::commands::impl {

/// Publishes, deletes, renames or promotes a release tag: one GET of the tag's request path with the write key.
/// Publishing with sync then waits for the service and confirms through a download of the tag.
class TagActionImpl {
public:
  /// `path` is one of "/v2/tags/create", "/v2/tags/delete", "/v2/tags/rename", "/v2/tags/promote"; `target` is
  /// the second argument of rename and promote. With `sync` the read key is required as well.
  TagActionImpl(std::string url, std::string configPath, std::optional<std::string> keyFile,
                std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string path,
                std::string tag, std::optional<std::string> target, bool sync, std::optional<std::string> branch);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

  /// The time between asking the service to publish a tag and confirming that it has been published.
  static constexpr int kPublishWaitMilliseconds = 5000;

private:
  std::string url_;
  std::string configPath_;
  std::optional<std::string> keyFile_;
  std::optional<std::string> writeKey_;
  std::optional<std::string> readKey_;
  std::string path_;
  std::string tag_;
  std::optional<std::string> target_;
  bool sync_;
  std::optional<std::string> branch_;
};

} // namespace cli::commands::impl
