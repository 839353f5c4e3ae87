/*
 * Sends one tag action to the service and, for a synced publish, confirms it. process loads the
 * configuration, checks the tag and target for use in headers, then issues a GET to the action's
 * path with the write key. It prints the first field of the reply as success. Only when sync is
 * set and the path is the publish path does it wait the fixed delay and then download the tag with
 * the read key.
 */
#include "cli/commands/impl/TagActionImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/config/Config.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Responses.hpp"

#include <chrono>
#include <thread>
#include <vector>

namespace cli::commands::impl {

namespace {

constexpr std::string_view kPublishPath = "/v2/tags/create";

// Sleeps until the whole wait has passed on the monotonic clock, even when a sleep ends early.
void waitAtLeast(std::chrono::milliseconds wait) {
  // A zero or negative wait returns at once, since now is not before the deadline.
  const auto until = std::chrono::steady_clock::now() + wait;
  for (auto now = std::chrono::steady_clock::now(); now < until; now = std::chrono::steady_clock::now()) {
    std::this_thread::sleep_until(until);
  }
}

} // namespace

TagActionImpl::TagActionImpl(std::string url, std::string configPath, std::optional<std::string> keyFile,
                             std::optional<std::string> writeKey, std::optional<std::string> readKey, std::string path,
                             std::string tag, std::optional<std::string> target, bool sync,
                             std::optional<std::string> branch)
    : url_(std::move(url)), configPath_(std::move(configPath)), keyFile_(std::move(keyFile)),
      writeKey_(std::move(writeKey)), readKey_(std::move(readKey)), path_(std::move(path)), tag_(std::move(tag)),
      target_(std::move(target)), sync_(sync), branch_(std::move(branch)) {}

void TagActionImpl::process() {
  using platform::unicode::isBlank;
  try {
    const config::Config config =
        config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configPath_), keyFile_, writeKey_, readKey_,
                             config::ConfigRequirements{.writeKey = true, .readKey = sync_, .configFile = false}, {});
    const std::string branch = tools::selectBranch(config.branch, branch_);
    tools::requireSendableInHeader(tag_, "tag name");
    tools::requireSendableInHeader(target_.value_or(""), "target tag name");
    line("Processing...", {"mt", "mb"});

    platform::http::Headers headers{{"X-Parlento-Tag", tag_}};
    if (!isBlank(branch)) {
      headers.emplace_back("X-Parlento-Branch", branch);
    }
    // A target that is present is sent even when empty; only an absent one leaves the header out.
    if (target_) {
      headers.emplace_back("X-Parlento-Target", *target_);
    }
    // One client serves both the action and the confirming download.
    const platform::http::Http http;
    const std::vector<std::string> fields =
        tools::processHttpResponseData(http.getText(url_ + path_, config.writeKey, headers));
    if (!fields.empty()) {
      lineSuccess(platform::LineText(fields.front()), {"bold", "mt"});
    }

    if (sync_ && path_ == kPublishPath) {
      line("Waiting for publishing...", {"mt", "mb"});
      waitAtLeast(std::chrono::milliseconds(kPublishWaitMilliseconds));
      // The download of the tag succeeds only once the service has published it. Unlike every other request,
      // this one names the branch even when none is selected (as the empty text).
      const platform::http::Headers confirmation{{"X-Parlento-Tag", tag_}, {"X-Parlento-Branch", branch}};
      tools::processHttpResponseByteArray(http.getFile(url_ + "/v2/download", config.readKey, confirmation));
      // Reached only if the confirming download returned without throwing.
      lineSuccess("Published.", {"bold", "mt"});
    }
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

} // namespace cli::commands::impl
