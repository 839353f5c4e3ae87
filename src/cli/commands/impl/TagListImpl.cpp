/*
 * Fetches the project's release tags, optionally for a branch, and prints them as a two-column
 * table. process requires only the read key and sends one GET, with the branch header only when a
 * branch is selected. It runs the reply through the shared response handling and decodes the
 * trimmed body, read as empty when missing, into PublishTag records for printTags.
 */
#include "cli/commands/impl/TagListImpl.hpp"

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

namespace cli::commands::impl {

namespace {

constexpr std::size_t kNameColumnWidth = 40;
constexpr std::size_t kRuleWidth = 67;

// The name followed by blanks up to the width of the name column, and by at least one blank; measured as the
// console shows it, its control characters escaped.
platform::LineText paddedName(const platform::LineText &name) {
  const std::size_t length = shownWidth(name);
  // Example: "Tag" is 3 wide and gets 37 blanks to reach 40. A name of 39 or more gets a single
  // blank, so a name 45 wide puts its published text at column 47.
  return name + std::string(length + 1 < kNameColumnWidth ? kNameColumnWidth - length : 1, ' ');
}

} // namespace

TagListImpl::TagListImpl(std::string url, std::string configPath, std::optional<std::string> keyFile,
                         std::optional<std::string> writeKey, std::optional<std::string> readKey,
                         std::optional<std::string> branch)
    : url_(std::move(url)), configPath_(std::move(configPath)), keyFile_(std::move(keyFile)),
      writeKey_(std::move(writeKey)), readKey_(std::move(readKey)), branch_(std::move(branch)) {}

void TagListImpl::process() {
  try {
    const config::Config config =
        config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configPath_), keyFile_, writeKey_, readKey_,
                             config::ConfigRequirements{.writeKey = false, .readKey = true, .configFile = false}, {});
    const std::string branch = tools::selectBranch(config.branch, branch_);
    line("Downloading data...", {"mt", "mb"});

    platform::http::Headers headers;
    if (!platform::unicode::isBlank(branch)) {
      headers.emplace_back("X-Parlento-Branch", branch);
    }
    const platform::http::TextResponse reply =
        platform::http::Http().getText(url_ + "/v2/tags/list", config.readKey, headers);
    // The returned fields are not used here; the body is decoded below.
    tools::processHttpResponseData(reply);
    printTags(tools::records::fromJson<std::vector<models::PublishTag>>(
        platform::unicode::trim(reply.body.value_or("")), tools::preparedJson()));
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

void TagListImpl::printTags(const std::vector<models::PublishTag> &tags) {
  if (tags.empty()) {
    lineWarn("No tags found.", {"mt"});
    return;
  }
  const LineColors &c = lineColors();
  // The same rule is printed under the header and after the last row.
  const platform::LineText rule(std::string(kRuleWidth, '-'));
  line(c.BOLD + paddedName("Tag") + "Published" + c.RESET, {"mt"});
  line(rule);
  for (const models::PublishTag &tag : tags) {
    // A tag with no published value reads "not published yet".
    line(c.CYAN + c.BOLD + paddedName(platform::LineText(tag.name)) + c.RESET +
         tag.published.value_or("not published yet"));
  }
  line(rule);
}

} // namespace cli::commands::impl
