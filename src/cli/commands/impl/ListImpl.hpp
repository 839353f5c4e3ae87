#pragma once

#include "cli/models/DownloadResponse.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace cli::commands::impl {

/// Lists the project's information, content-delivery metadata links and files.
class ListImpl {
public:
  /// `url` is the endpoint of AbstractBaseCommand::getFinalUrl; the texts of -c, -k, -w, -r, -t and -b follow
  /// unchanged (empty for an option not given).
  ListImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey, std::string readKey,
           std::string tag, std::string branch);

  /// Runs the whole operation; every failure is handed to ExceptionProcessor, none is thrown.
  void process();

  /// Prints the listing of `project`; the project link is built from the endpoint `url`.
  static void printListing(const std::string &url, const models::DownloadResponse &project);

  /// What printNonEmpty does with a blank value.
  enum class BlankValue { Skip, ShowEmpty };

  /// Prints the detail line " - <label>: <value>" unless `value` is blank and `blank` is Skip; a blank value
  /// that is shown reads "(empty)".
  static void printNonEmpty(std::string_view label, std::string_view value, BlankValue blank = BlankValue::Skip);

private:
  std::string url_;
  std::string configPath_;
  std::optional<std::string> keyFile_;
  std::optional<std::string> writeKey_;
  std::optional<std::string> readKey_;
  std::string tag_;
  std::optional<std::string> branch_;
};

} // namespace cli::commands::impl
