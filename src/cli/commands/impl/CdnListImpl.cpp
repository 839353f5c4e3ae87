/*
 * Lists a project's content-delivery links. process loads a configuration that needs only the read
 * key, picks the branch, checks that the tag can travel in a header, fetches the project and hands
 * it to printLinks. printLinks prints the metadata links, then groups the reply's file entries by
 * service file in the order each first appears. Each group goes to printFile, which takes its
 * header line and ZIP link from the first entry and adds one link per entry. Any exception is
 * passed to ExceptionProcessor instead of escaping.
 */
#include "cli/commands/impl/CdnListImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/commands/impl/listing/CdnLinks.hpp"
#include "cli/commands/impl/listing/ProjectRequest.hpp"
#include "cli/config/Config.hpp"
#include "cli/platform/KeyedHash.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Strings.hpp"

#include <vector>

namespace cli::commands::impl {

namespace {

using models::DownloadFile;
using platform::LineText;
using platform::unicode::isBlank;

// Appends one labelled piece to a file line's details when its value is not blank.
void add(LineText &details, std::string_view label, std::string_view value) {
  // Blank values add nothing, so a file with no module, library, build type or flavors gets no
  // bracketed details at all.
  if (isBlank(value)) {
    return;
  }
  const LineColors &c = lineColors();
  // The comma goes only between pieces: module "app" then library "core" gives "module: app,
  // library: core".
  if (!isBlank(details.str())) {
    details += ", ";
  }
  details += LineText(c.MAGENTA) + label + ":" + c.RESET + " " + value;
}

// One service file: its entries (one per language) in reply order; the first stands for the whole file.
void printFile(const std::vector<const DownloadFile *> &entries) {
  const LineColors &c = lineColors();
  // Every printed link is this base followed by the entry's relative URI.
  const std::string cdn = listing::cdnBase();
  const DownloadFile &first = *entries.front();

  LineText details;
  add(details, "module", first.module);
  add(details, "library", first.library);
  add(details, "build type", first.buildType);
  add(details, "flavors", tools::joined(first.productFlavors));

  listing::printSeparator();
  // The path and its slash appear only when the path is not blank: path "res" with file "a.json"
  // prints "res/a.json", and an empty path prints just "a.json".
  line(LineText("File: ") + c.CYAN + c.BOLD + (isBlank(first.path) ? LineText() : LineText(first.path) + "/") +
       first.file + c.RESET + (isBlank(details.str()) ? LineText() : LineText(" [") + details + "]"));
  // The ZIP line appears only when zipPath yields a value for the first entry's URI.
  if (const std::optional<std::string> zip = listing::zipPath(first.parlentoCdnUri)) {
    line(LineText(" - ") + c.MAGENTA + "All files in ZIP:" + c.RESET + " " + cdn + *zip);
  }
  // One line per entry, labelled with its language code, in the order the reply gave them.
  for (const DownloadFile *entry : entries) {
    line(LineText(" - ") + c.MAGENTA + listing::languageCode(*entry) + ":" + c.RESET + " " + cdn +
         entry->parlentoCdnUri);
  }
}

} // namespace

CdnListImpl::CdnListImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey,
                         std::string readKey, std::string tag, std::string branch)
    : url_(std::move(url)), configPath_(std::move(configPath)), keyFile_(tools::givenOrNone(std::move(keyFile))),
      writeKey_(tools::givenOrNone(std::move(writeKey))), readKey_(tools::givenOrNone(std::move(readKey))),
      tag_(std::move(tag)), branch_(tools::givenOrNone(std::move(branch))) {}

void CdnListImpl::process() {
  try {
    const config::Config config =
        config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configPath_), keyFile_, writeKey_, readKey_,
                             config::ConfigRequirements{.writeKey = false, .readKey = true, .configFile = false}, {});
    // Chooses between the configuration's branch and the one given on the command line.
    const std::string branch = tools::selectBranch(config.branch, branch_);
    // Checked before any request, because the tag is sent as a header.
    tools::requireSendableInHeader(tag_, "tag name");
    line(isBlank(tag_) ? LineText("Downloading data...\n") : LineText("Downloading data for `") + tag_ + "`...\n",
         {"mt", "mb"});
    printLinks(listing::fetchProject(url_, config.readKey, tag_, branch));
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

void CdnListImpl::printLinks(const models::DownloadResponse &project) {
  // Without a JSON metadata link nothing else is printed, not even the file groups.
  if (isBlank(project.projectCdnJson)) {
    lineWarn("There are not CDN data available; please re-publish your project.", {"mt"});
    return;
  }
  const LineColors &c = lineColors();
  const std::string cdn = listing::cdnBase();
  listing::printSeparator();
  line(c.BOLD + c.YELLOW + "Metadata:" + c.RESET, {"mt"});
  line(LineText(" - ") + c.MAGENTA + "JSON:" + c.RESET + " " + cdn + project.projectCdnJson);
  line(LineText(" - ") + c.MAGENTA + "Javascript:" + c.RESET + " " + cdn + project.projectCdnJs);
  line(LineText(" - ") + c.MAGENTA + "Typescript:" + c.RESET + " " + cdn +
       listing::typeScriptPath(project.projectCdnJs));

  // Files grouped by service file, in the order each file first appears, however the reply interleaves them.
  std::vector<std::vector<const DownloadFile *>> groups;
  // Keys are views into project.files, which outlives the map because project is held for the
  // whole call.
  platform::KeyedMap<std::string_view, std::size_t> groupIndex;
  for (const DownloadFile &file : project.files) {
    // emplace keeps the first index for a repeated key: entries A(en), B(en), A(fr) give index 0
    // for A and 1 for B, so A's group holds en and fr.
    const auto [position, added] = groupIndex.emplace(file.parlentoFile, groups.size());
    if (added) {
      groups.emplace_back();
    }
    groups[position->second].push_back(&file);
  }
  for (const auto &entries : groups) {
    printFile(entries);
  }
  // The notes follow only when at least one file was listed.
  if (!groups.empty()) {
    listing::printCdnNotes();
  }
}

} // namespace cli::commands::impl
