/*
 * Lists the project's files. It loads the configuration with the read key required, fetches
 * "/v2/files/list" with an optional branch header and parses the trimmed body as a JSON array of
 * ProjectFile. printFiles then prints one block per file, with its display path, its id and, where
 * present, its ZIP link on the CDN. The CDN notes follow the last block. The two static helpers
 * work without a request, so the listing can be built from any vector of files.
 */
#include "cli/commands/impl/FileListImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/commands/impl/listing/CdnLinks.hpp"
#include "cli/config/Config.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Responses.hpp"

namespace cli::commands::impl {

namespace {

using listing::printSeparator;
using platform::LineText;
using platform::unicode::isBlank;

} // namespace

FileListImpl::FileListImpl(std::string url, std::string configPath, std::optional<std::string> keyFile,
                           std::optional<std::string> writeKey, std::optional<std::string> readKey,
                           std::optional<std::string> branch)
    : url_(std::move(url)), configPath_(std::move(configPath)), keyFile_(std::move(keyFile)),
      writeKey_(std::move(writeKey)), readKey_(std::move(readKey)), branch_(std::move(branch)) {}

void FileListImpl::process() {
  try {
    const config::Config config =
        config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configPath_), keyFile_, writeKey_, readKey_,
                             config::ConfigRequirements{.writeKey = false, .readKey = true, .configFile = false}, {});
    const std::string branch = tools::selectBranch(config.branch, branch_);
    line("Processing...", {"mt", "mb"});

    platform::http::Headers headers;
    if (!isBlank(branch)) {
      headers.emplace_back("X-Parlento-Branch", branch);
    }
    const platform::http::TextResponse reply =
        platform::http::Http().getText(url_ + "/v2/files/list", config.readKey, headers);
    // This call is kept for its checks; the fields it returns are not used, because the body is
    // parsed again as JSON below.
    tools::processHttpResponseData(reply);
    printFiles(tools::records::fromJson<std::vector<models::ProjectFile>>(
        platform::unicode::trim(reply.body.value_or("")), tools::preparedJson()));
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

// Example: library "", path "res" and name "a.json" give ":res/a.json", which becomes
// "res/a.json". A string made only of ':' and '/' has no kept character: npos is clamped to the
// size, so the result is empty.
std::string FileListImpl::displayPath(const models::ProjectFile &file) {
  const std::string path = file.library + ":" + file.path + "/" + file.name;
  return path.substr(std::min(path.find_first_not_of(":/"), path.size()));
}

void FileListImpl::printFiles(const std::vector<models::ProjectFile> &files) {
  // An empty list prints the warning and the note, then returns before the CDN notes.
  if (files.empty()) {
    lineWarn("No files found.", {"mt"});
    line("Please note that some files, such as those uploaded by Gradle plugin, cannot be manipulated this way and "
         "are not listed.");
    return;
  }
  const LineColors &c = lineColors();
  // The CDN base is read once, and each file's zipCdnUri is appended to it unchanged.
  const std::string cdn = listing::cdnBase();
  for (const models::ProjectFile &file : files) {
    printSeparator();
    line(LineText("File: ") + c.CYAN + c.BOLD + displayPath(file) + c.RESET + " [" + c.MAGENTA + "ID:" + c.RESET + " " +
         file.shaId + "]");
    // A file with a blank ZIP URI gets only its name line and no bottom margin.
    if (!isBlank(file.zipCdnUri)) {
      line(LineText(" - ") + c.MAGENTA + "All files in ZIP on CDN:" + c.RESET + " " + cdn + file.zipCdnUri, {"mb"});
    }
  }
  // The notes appear once, after the last file, and only when there was at least one.
  listing::printCdnNotes();
}

} // namespace cli::commands::impl
