/*
 * Fetches and prints the service's description of its format conversions. process loads a
 * configuration that needs only the read key and picks the branch. It then requests the service
 * path with the read key, adding a branch header when a branch applies and a colors query that
 * follows GLOBAL_USE_COLORS. After the reply passes processHttpResponseData, its body is printed
 * as text the service composed, or an error is shown when the body is blank. Any exception goes to
 * ExceptionProcessor.
 */
#include "cli/commands/impl/ConversionActionImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/config/Config.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Responses.hpp"

namespace cli::commands::impl {

ConversionActionImpl::ConversionActionImpl(std::string url, std::string configPath, std::optional<std::string> keyFile,
                                           std::optional<std::string> writeKey, std::optional<std::string> readKey,
                                           std::string servicePath, std::optional<std::string> branch)
    : url_(std::move(url)), configPath_(std::move(configPath)), keyFile_(std::move(keyFile)),
      writeKey_(std::move(writeKey)), readKey_(std::move(readKey)), servicePath_(std::move(servicePath)),
      branch_(std::move(branch)) {}

void ConversionActionImpl::process() {
  try {
    const config::Config config =
        config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configPath_), keyFile_, writeKey_, readKey_,
                             config::ConfigRequirements{.writeKey = false, .readKey = true, .configFile = false}, {});
    const std::string branch = tools::selectBranch(config.branch, branch_);
    line("Processing...", {"mt", "mb"});

    platform::http::Headers headers;
    // A blank branch sends no header at all, rather than an empty one.
    if (!platform::unicode::isBlank(branch)) {
      headers.emplace_back("X-Parlento-Branch", branch);
    }
    // The service composes the whole text, coloured or not as --no-colors asks.
    const std::string address = url_ + servicePath_ + "?colors=" + (GLOBAL_USE_COLORS ? "true" : "false");
    const platform::http::TextResponse reply = platform::http::Http().getText(address, config.readKey, headers);
    tools::processHttpResponseData(reply);
    // A reply with no body is treated like an empty one, so it takes the error branch below.
    const std::string body = reply.body.value_or("");
    // A blank body means the service had nothing to describe for the requested path, which is
    // reported as an unknown conversion type.
    if (platform::unicode::isBlank(body)) {
      lineError("Unknown conversion type.", {"mt"});
    } else {
      lineColoredByService(platform::LineText::composedByService(body), {"mt"});
    }
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

} // namespace cli::commands::impl
