/*
 * Fetches one project's description, optionally for a tag and branch, and prints it as blocks
 * split by separators. process loads the configuration with only the read key required, checks
 * that the tag can go in a header, announces the download and passes the fetched project to
 * printListing. printListing prints the project block, then one block per file with its details
 * through printNonEmpty, and ends with the CDN notes. Whether the project has a JSON CDN meta path
 * decides whether per-file CDN links appear and whether the notes are printed.
 */
#include "cli/commands/impl/ListImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/commands/impl/listing/CdnLinks.hpp"
#include "cli/commands/impl/listing/ProjectRequest.hpp"
#include "cli/config/Config.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Strings.hpp"

#include <vector>

namespace cli::commands::impl {

namespace {

using platform::LineText;
using platform::unicode::isBlank;

} // namespace

ListImpl::ListImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey,
                   std::string readKey, std::string tag, std::string branch)
    : url_(std::move(url)), configPath_(std::move(configPath)), keyFile_(tools::givenOrNone(std::move(keyFile))),
      writeKey_(tools::givenOrNone(std::move(writeKey))), readKey_(tools::givenOrNone(std::move(readKey))),
      tag_(std::move(tag)), branch_(tools::givenOrNone(std::move(branch))) {}

void ListImpl::process() {
  try {
    const config::Config config =
        config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configPath_), keyFile_, writeKey_, readKey_,
                             config::ConfigRequirements{.writeKey = false, .readKey = true, .configFile = false}, {});
    const std::string branch = tools::selectBranch(config.branch, branch_);
    tools::requireSendableInHeader(tag_, "tag name");
    // A blank tag gives the plain message; otherwise the tag is shown between backticks.
    line(isBlank(tag_) ? LineText("Downloading data...") : LineText("Downloading data for `") + tag_ + "`...");
    printListing(url_, listing::fetchProject(url_, config.readKey, tag_, branch));
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

void ListImpl::printNonEmpty(std::string_view label, std::string_view value, BlankValue blank) {
  if (isBlank(value) && blank == BlankValue::Skip) {
    return;
  }
  const LineColors &c = lineColors();
  line(LineText(" - ") + c.MAGENTA + label + ":" + c.RESET + " " +
       (isBlank(value) ? LineText("(empty)") : LineText(value)));
}

void ListImpl::printListing(const std::string &url, const models::DownloadResponse &project) {
  const LineColors &c = lineColors();
  const std::string cdn = listing::cdnBase();
  // Decided once from the JSON meta path, then reused for the JSON meta line, each file's CDN line
  // and the closing notes.
  const bool hasCdn = !isBlank(project.projectCdnJson);

  listing::printSeparator();
  line(c.BOLD + c.YELLOW + "Project Information:" + c.RESET, {"mt"});
  line(LineText(" - ") + c.MAGENTA + "URL:" + c.RESET + " " + tools::baseUrl(url) + project.projectUrl);
  if (hasCdn) {
    line(LineText(" - ") + c.MAGENTA + "CDN meta in JSON:" + c.RESET + " " + cdn + project.projectCdnJson);
  }
  // The TypeScript link is derived from the JavaScript path, so it appears only when that path is
  // present.
  if (!isBlank(project.projectCdnJs)) {
    line(LineText(" - ") + c.MAGENTA + "CDN meta in JavaScript:" + c.RESET + " " + cdn + project.projectCdnJs);
    line(LineText(" - ") + c.MAGENTA + "CDN meta in TypeScript:" + c.RESET + " " + cdn +
         listing::typeScriptPath(project.projectCdnJs));
  }
  line(LineText(" - ") + c.MAGENTA + "Source Language:" + c.RESET + " " + project.baseLang);

  for (const models::DownloadFile &file : project.files) {
    listing::printSeparator();
    line(LineText("File: ") + c.CYAN + c.BOLD + file.file + c.RESET + " [" + listing::languageCode(file) + "]", {"mt"});
    if (hasCdn) {
      // The CDN and path lines use ShowEmpty so that every file block has them; the other details
      // are left out when blank.
      printNonEmpty("CDN", cdn + file.parlentoCdnUri, BlankValue::ShowEmpty);
    }
    printNonEmpty("path", file.path, BlankValue::ShowEmpty);
    printNonEmpty("type", tools::joined(file.types));
    printNonEmpty("module", file.module);
    printNonEmpty("library", file.library);
    printNonEmpty("build type", file.buildType);
    printNonEmpty("product flavors", tools::joined(file.productFlavors));
    printNonEmpty("groups", tools::joined(file.groups));
  }

  // A project without files gets no notes, even when it has CDN metadata.
  if (!project.files.empty() && hasCdn) {
    listing::printCdnNotes();
  }
}

} // namespace cli::commands::impl
