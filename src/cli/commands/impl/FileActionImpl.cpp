/*
 * Sends one rename or delete request for a single project file, with the write key required. The
 * file id and every extra header value are checked before anything is printed or sent. The headers
 * are built in a fixed order (branch if not blank, then the file id, then the extras) and an extra
 * header overrides an earlier one of the same name. Only the first field of the reply is printed;
 * any failure goes to ExceptionProcessor.
 */
#include "cli/commands/impl/FileActionImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/config/Config.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Responses.hpp"

#include <algorithm>
#include <vector>

namespace cli::commands::impl {

FileActionImpl::FileActionImpl(std::string url, std::string configPath, std::optional<std::string> keyFile,
                               std::optional<std::string> writeKey, std::optional<std::string> readKey,
                               std::string servicePath, std::string fileId, platform::http::Headers extraHeaders,
                               std::optional<std::string> branch)
    : url_(std::move(url)), configPath_(std::move(configPath)), keyFile_(std::move(keyFile)),
      writeKey_(std::move(writeKey)), readKey_(std::move(readKey)), servicePath_(std::move(servicePath)),
      fileId_(std::move(fileId)), extraHeaders_(std::move(extraHeaders)), branch_(std::move(branch)) {}

void FileActionImpl::process() {
  try {
    const config::Config config =
        config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configPath_), keyFile_, writeKey_, readKey_,
                             config::ConfigRequirements{.writeKey = true, .readKey = false, .configFile = false}, {});
    const std::string branch = tools::selectBranch(config.branch, branch_);
    // The label picks the error text: "X-Parlento-Path" is reported as the new file path, and any
    // other extra header as the new file name.
    tools::requireSendableInHeader(fileId_, "file id");
    for (const auto &[name, value] : extraHeaders_) {
      tools::requireSendableInHeader(value, name == "X-Parlento-Path" ? "new file path" : "new file name");
    }
    line("Processing...", {"mt", "mb"});

    platform::http::Headers headers;
    if (!platform::unicode::isBlank(branch)) {
      headers.emplace_back("X-Parlento-Branch", branch);
    }
    headers.emplace_back("X-Parlento-File-ID", fileId_);
    // A name already present has its value replaced in place, keeping its position; for example,
    // an extra "X-Parlento-File-ID" overrides fileId_. When two extras share a name, the later
    // value wins.
    for (const auto &[name, value] : extraHeaders_) {
      auto same = std::find_if(headers.begin(), headers.end(),
                               [&name = name](const auto &header) { return header.first == name; });
      if (same != headers.end()) {
        same->second = value;
      } else {
        headers.emplace_back(name, value);
      }
    }
    const std::vector<std::string> fields =
        tools::processHttpResponseData(platform::http::Http().getText(url_ + servicePath_, config.writeKey, headers));
    // A reply with no fields prints no success line and raises no error.
    if (!fields.empty()) {
      lineSuccess(platform::LineText(fields.front()), {"bold", "mt"});
    }
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

} // namespace cli::commands::impl
