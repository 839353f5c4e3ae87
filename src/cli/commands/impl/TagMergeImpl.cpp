/*
 * Asks the service to merge release tags as described by a MergeConfig. process requires only the
 * write key and serialises the merge settings to JSON. It POSTs them as the body, with the branch
 * header only for a non-blank branch. It then prints the first field of the processed reply as the
 * success line; when there are no fields nothing more is printed.
 */
#include "cli/commands/impl/TagMergeImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/config/Config.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Responses.hpp"

#include <vector>

namespace cli::commands::impl {

TagMergeImpl::TagMergeImpl(std::string url, std::string configPath, std::optional<std::string> keyFile,
                           std::optional<std::string> writeKey, std::optional<std::string> readKey,
                           models::MergeConfig merge, std::optional<std::string> branch)
    : url_(std::move(url)), configPath_(std::move(configPath)), keyFile_(std::move(keyFile)),
      writeKey_(std::move(writeKey)), readKey_(std::move(readKey)), merge_(std::move(merge)),
      branch_(std::move(branch)) {}

void TagMergeImpl::process() {
  try {
    const config::Config config =
        config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configPath_), keyFile_, writeKey_, readKey_,
                             config::ConfigRequirements{.writeKey = true, .readKey = false, .configFile = false}, {});
    const std::string branch = tools::selectBranch(config.branch, branch_);
    line("Processing...", {"mt", "mb"});

    platform::http::Headers headers;
    if (!platform::unicode::isBlank(branch)) {
      headers.emplace_back("X-Parlento-Branch", branch);
    }
    // Defaults are left out, so the "not given" marker of the language lists never reaches the service.
    const std::string body = tools::records::toJson(merge_, tools::defaultJson());
    const std::vector<std::string> fields = tools::processHttpResponseData(
        platform::http::Http().postFile(url_ + "/v2/tags/merge", config.writeKey, platform::asBytes(body), headers));
    if (!fields.empty()) {
      lineSuccess(platform::LineText(fields.front()), {"bold", "mt"});
    }
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

} // namespace cli::commands::impl
