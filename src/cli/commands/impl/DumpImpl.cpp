/*
 * Loads the configuration with only the read key required, fetches the phrase dump from
 * "/v2/dump/phrases" and stores the reply body at the OUTPUT path taken against the working
 * directory. Configuration, branch choice, request, reply checks and the store run in that order
 * inside one try block, so the first failure goes to ExceptionProcessor and every later step is
 * skipped.
 */
#include "cli/commands/impl/DumpImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/config/Config.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/platform/io/MpFile.hpp"
#include "cli/platform/io/OutputTarget.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Responses.hpp"

namespace cli::commands::impl {

DumpImpl::DumpImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey,
                   std::string readKey, std::string output, std::string branch)
    : url_(std::move(url)), configPath_(std::move(configPath)), keyFile_(std::move(keyFile)),
      writeKey_(std::move(writeKey)), readKey_(std::move(readKey)), output_(std::move(output)),
      branch_(std::move(branch)) {}

void DumpImpl::process() {
  try {
    const config::Config config =
        config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configPath_), keyFile_, writeKey_, readKey_,
                             config::ConfigRequirements{.writeKey = false, .readKey = true, .configFile = false}, {});
    // selectBranch weighs the configuration's branch against the -b text; a blank result sends no
    // branch header at all.
    const std::string branch = tools::selectBranch(config.branch, branch_);
    line("Downloading phrase dump...\n", {"mt", "mb"});

    platform::http::Headers headers;
    if (!platform::unicode::isBlank(branch)) {
      headers.emplace_back("X-Parlento-Branch", branch);
    }
    const platform::http::BytesResponse reply =
        platform::http::Http().getFile(url_ + "/v2/dump/phrases", config.readKey, headers);
    // Both checks come before the store, so a reply that fails either of them never reaches the
    // output file.
    tools::processHttpResponseByteArray(reply);
    tools::requireWholeReply(reply);

    // The dump is the service's own format: it is stored byte for byte as received, envelope included.
    const platform::io::MpFile output(tools::joinPath(GLOBAL_WORKING_DIR, output_));
    // A reply without a body yields an empty view, which stores an empty file instead of failing.
    const platform::ByteView body = reply.body ? platform::ByteView(*reply.body) : platform::ByteView();
    // The string_view only reinterprets the body's bytes in place; no second buffer is built
    // before the store.
    platform::io::OutputTarget::store(output.path(),
                                      std::string_view(reinterpret_cast<const char *>(body.data()), body.size()));
    lineSuccess(platform::LineText("Phrase dump saved to ") + output.path(), {"bold", "mt"});
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

} // namespace cli::commands::impl
