/*
 * Loads the branch configuration and posts branch changes. loadConfig resolves the configuration
 * path against the working directory and requires only the keys asked for. postBranchChange calls
 * it with the write key required before anything is sent.
 */
#include "cli/commands/impl/branch/BranchAccess.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/platform/Bytes.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Responses.hpp"

#include <exception>
#include <vector>

namespace cli::commands::impl::branch {

config::Config BranchAccess::loadConfig(bool requireWriteKey, bool requireReadKey) const {
  return config::Config::load(
      tools::joinPath(GLOBAL_WORKING_DIR, config), keyFile, writeKey, readKey,
      config::ConfigRequirements{.writeKey = requireWriteKey, .readKey = requireReadKey, .configFile = false}, {});
}

void postBranchChange(const BranchAccess &access, const std::string &pathAndQuery, const std::string &body) noexcept {
  try {
    const config::Config config = access.loadConfig(true, false);
    line("Processing...", {"mt", "mb"});
    // The write key loaded above goes with the post. The URL is the endpoint and pathAndQuery
    // joined as given, so pathAndQuery brings its own leading separator.
    const platform::http::TextResponse reply =
        platform::http::Http().postFile(access.url + pathAndQuery, config.writeKey, platform::asBytes(body));
    // An empty list of data fields prints nothing after "Processing...".
    const std::vector<std::string> fields = tools::processHttpResponseData(reply);
    if (!fields.empty()) {
      lineSuccess(platform::LineText(fields.front()), {"bold", "mt"});
    }
  } catch (...) {
    // catch (...) routes even non-std exceptions to ExceptionProcessor, which keeps the noexcept
    // promise.
    ExceptionProcessor::processException(std::current_exception());
  }
}

} // namespace cli::commands::impl::branch
