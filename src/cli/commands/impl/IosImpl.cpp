/*
 * Downloads the initial iOS data with only the read key required and stores the reply body,
 * unchanged, at the -o path taken against the working directory. The address comes from the
 * endpoint through iosAddress. Branch and tag headers are sent only when they are not blank, and a
 * client version header is always sent. The tag is checked before any output, and the reply is
 * checked before anything is stored. Any failure goes to ExceptionProcessor.
 */
#include "cli/commands/impl/IosImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/Settings.hpp"
#include "cli/config/Config.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/platform/io/MpFile.hpp"
#include "cli/platform/io/OutputTarget.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Responses.hpp"

namespace cli::commands::impl {

IosImpl::IosImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey,
                 std::string readKey, std::string branch, std::string tag, std::string output)
    : url_(std::move(url)), configPath_(std::move(configPath)), keyFile_(std::move(keyFile)),
      writeKey_(std::move(writeKey)), readKey_(std::move(readKey)), branch_(std::move(branch)), tag_(std::move(tag)),
      output_(std::move(output)) {}

std::string IosImpl::iosAddress(const std::string &url) { return url.substr(0, url.find("/cli")) + "/ios"; }

void IosImpl::process() {
  using platform::unicode::isBlank;
  try {
    // The key file is resolved against the working directory by the loader, as for every other command.
    const config::Config config =
        config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configPath_), keyFile_, writeKey_, readKey_,
                             config::ConfigRequirements{.writeKey = false, .readKey = true, .configFile = false}, {});
    const std::string branch = tools::selectBranch(config.branch, branch_);
    // A blank tag passes the check and means the whole data set; the message and the tag header
    // follow that same choice.
    tools::requireSendableInHeader(tag_, "tag name");
    line(isBlank(tag_) ? platform::LineText("Downloading data...")
                       : platform::LineText("Downloading data for `") + tag_ + "`...",
         {"mt", "mb"});

    platform::http::Headers headers;
    if (!isBlank(branch)) {
      headers.emplace_back("X-Parlento-Branch", branch);
    }
    if (!isBlank(tag_)) {
      headers.emplace_back("X-Parlento-Tag", tag_);
    }
    // The client names itself with the version from settings::kVersion; this header is added even
    // when no branch or tag is given.
    headers.emplace_back("X-Parlento-User", "parlento-cli-" + std::string(settings::kVersion));
    const platform::http::BytesResponse reply =
        platform::http::Http().getFile(iosAddress(url_), config.readKey, headers);
    // A failing status or a partial reply stops here, so the output file is never touched with bad
    // data.
    tools::processHttpResponseByteArray(reply);
    tools::requireWholeReply(reply);

    const platform::io::MpFile output(tools::joinPath(GLOBAL_WORKING_DIR, output_));
    // A missing body becomes an empty view, so an empty file is stored rather than an error
    // raised.
    const platform::ByteView body = reply.body ? platform::ByteView(*reply.body) : platform::ByteView();
    platform::io::OutputTarget::store(output.path(),
                                      std::string_view(reinterpret_cast<const char *>(body.data()), body.size()));
    lineSuccess("Initial data for iOS downloaded and stored.", {"bold", "mt"});
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

} // namespace cli::commands::impl
