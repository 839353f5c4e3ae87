/*
 * Fetches the project's languages with their translation statistics and prints them as an aligned
 * colour table or as CSV. process loads the configuration and adds a branch header and an
 * add-languages header when they apply. It sends one GET, with the write key when languages are
 * being added and the read key otherwise, and hands the decoded rows to printLanguages. The table
 * path goes through print and the padding helpers, the CSV path through csvLine and csvField, and
 * both compute the untranslated count with the same wrapping subtraction.
 */
#include "cli/commands/impl/LanguagesImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/commands/impl/listing/ListingReply.hpp"
#include "cli/config/Config.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Strings.hpp"

#include <cstdint>

namespace cli::commands::impl {

namespace {

using models::LanguagesResponse;
using platform::LineText;
using platform::unicode::isBlank;

// Widths are in console characters. A value at least as wide as its column gets no padding and
// pushes the later columns to the right.
constexpr std::size_t kLocaleWidth = 20;
constexpr std::size_t kCountWidth = 16;
constexpr std::size_t kPublishedWidth = 13;

// Padding counts characters as the console shows them, not bytes, so that a code with non-ASCII letters or
// control characters keeps the columns aligned.
LineText padEnd(const LineText &text, std::size_t width) {
  const std::size_t length = shownWidth(text);
  // Example: the code "de" is 2 wide, so padEnd with width 20 appends 18 blanks; a code 25 wide
  // gets none.
  return text + std::string(length < width ? width - length : 0, ' ');
}

LineText padStart(const LineText &text, std::size_t width) {
  const std::size_t length = shownWidth(text);
  return LineText(std::string(length < width ? width - length : 0, ' ')) + text;
}

LineText padStart(std::int64_t number, std::size_t width) { return padStart(LineText(std::to_string(number)), width); }

// The untranslated count wraps like the service's own 32-bit arithmetic instead of overflowing.
std::int32_t untranslated(const LanguagesResponse &row) {
  // Example: total 100 and current 40 give 60. Total 5 and current 7 give 4294967294 as unsigned,
  // which reads as -2 once cast to 32-bit signed.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(row.total) - static_cast<std::uint32_t>(row.current));
}

std::string text(bool value) { return value ? "true" : "false"; }

// RFC 4180: a field that holds a separator, a quote or a line break is quoted, its quotes doubled, so that a
// reply's text cannot end its field or its row; any other field is written as it is.
std::string csvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(field);
  }
  // Example: the code a"b is written as "a""b", with the outer quotes added.
  std::string quoted = "\"";
  for (const char character : field) {
    quoted += character;
    if (character == '"') {
      quoted += '"';
    }
  }
  quoted += '"';
  return quoted;
}

} // namespace

LanguagesImpl::LanguagesImpl(std::string url, std::string configPath, std::string keyFile, std::string writeKey,
                             std::string readKey, std::optional<std::vector<std::string>> languagesToAdd,
                             std::string branch, bool csv)
    : url_(std::move(url)), configPath_(std::move(configPath)), keyFile_(tools::givenOrNone(std::move(keyFile))),
      writeKey_(tools::givenOrNone(std::move(writeKey))), readKey_(tools::givenOrNone(std::move(readKey))),
      languagesToAdd_(std::move(languagesToAdd)), branch_(tools::givenOrNone(std::move(branch))), csv_(csv) {}

void LanguagesImpl::process() {
  try {
    // Adding languages is a write, so the write key is required and sent only in that case; the
    // read key is required either way.
    const bool adding = languagesToAdd_.has_value();
    const config::Config config =
        config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configPath_), keyFile_, writeKey_, readKey_,
                             config::ConfigRequirements{.writeKey = adding, .readKey = true, .configFile = false}, {});
    const std::string branch = tools::selectBranch(config.branch, branch_);
    const std::string added = adding ? tools::joined(*languagesToAdd_, ",") : std::string();
    // This check runs before any request, so a list that cannot travel in a header fails without
    // contacting the service. The empty text of the non-adding case is checked as well.
    tools::requireSendableInHeader(added, "list of languages to add");
    // Skipped in total quiet mode, as is the "No languages." line in printLanguages.
    if (!TOTAL_QUIET_MODE) {
      line("Downloading data...\n");
    }

    platform::http::Headers headers;
    // A blank branch sends no branch header at all rather than an empty one.
    if (!isBlank(branch)) {
      headers.emplace_back("X-Parlento-Branch", branch);
    }
    if (adding) {
      headers.emplace_back("X-Parlento-Add-Languages", added);
    }
    const platform::http::TextResponse reply =
        platform::http::Http().getText(url_ + "/v2/languages", adding ? config.writeKey : config.readKey, headers);
    printLanguages(listing::decodeListingReply<std::vector<LanguagesResponse>>(reply), csv_);
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

std::string LanguagesImpl::csvLine(const LanguagesResponse &row) {
  return csvField(row.code) + "," + std::to_string(row.total) + "," + std::to_string(untranslated(row)) + "," +
         std::to_string(row.review) + "," + std::to_string(row.needImprovement) + "," +
         std::to_string(row.sourceChanged) + "," + text(row.published) + "," + text(row.isSource);
}

void LanguagesImpl::print(const LanguagesResponse &row, const LineText &rowColor) {
  const LineColors &c = lineColors();
  line(rowColor + c.BOLD + padEnd(LineText(row.code), kLocaleWidth) + c.RESET +
       padStart(untranslated(row), kCountWidth) + padStart(row.review, kCountWidth) +
       padStart(row.needImprovement, kCountWidth) + padStart(row.sourceChanged, kCountWidth) +
       (row.published ? c.GREEN + padStart("Yes", kPublishedWidth) : c.RED + padStart("No", kPublishedWidth)) +
       c.RESET);
}

void LanguagesImpl::printLanguages(const std::vector<LanguagesResponse> &rows, bool csv) {
  const LineColors &c = lineColors();
  // The CSV is data for a script or a spreadsheet: it goes out byte for byte unless it meets a terminal.
  if (rows.empty()) {
    // The empty check comes before the csv flag. In total quiet mode the header alone is written
    // even for the table form, and outside it a CSV request gets the console message rather than a
    // header.
    if (TOTAL_QUIET_MODE) {
      dataLine(kCsvHeader);
    } else {
      line(c.BOLD + c.RED + "No languages." + c.RESET, {"mt"});
    }
    return;
  }
  // CSV writes every row in response order, with no source-first grouping and no source-keys line.
  if (csv) {
    dataLine(kCsvHeader);
    for (const LanguagesResponse &row : rows) {
      dataLine(csvLine(row));
    }
    return;
  }
  // The source-key count is the first row's total, whichever language that row is.
  line(c.BOLD + c.MAGENTA + "Source keys: " + std::to_string(rows.front().total) + c.RESET, {"mt"});
  line(c.BOLD + padEnd("Locale", kLocaleWidth) + c.RESET + padStart("Untranslated", kCountWidth) +
           padStart("Need Review", kCountWidth) + padStart("Need Improv.", kCountWidth) +
           padStart("Source Change", kCountWidth) + padStart("Published", kPublishedWidth),
       {"mt"});
  // Two passes put source languages first in magenta and the rest after them in cyan, each group
  // in response order.
  for (const LanguagesResponse &row : rows) {
    if (row.isSource) {
      print(row, c.MAGENTA);
    }
  }
  for (const LanguagesResponse &row : rows) {
    if (!row.isSource) {
      print(row, c.CYAN);
    }
  }
}

} // namespace cli::commands::impl
