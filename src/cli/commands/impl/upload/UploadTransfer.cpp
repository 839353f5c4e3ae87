#include "cli/commands/impl/upload/UploadTransfer.hpp"

#include "cli/Printer.hpp"
#include "cli/commands/impl/upload/FailureTrace.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Responses.hpp"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace cli::commands::impl::upload {
namespace {

namespace unicode = platform::unicode;
using exceptions::ConnectionException;
using exceptions::HttpException;
using exceptions::UploadException;

constexpr std::string_view kResultPrefix = "RESULT:";

/// A count of the import result: a decimal integer of any length, kept as its digits so that a count the
/// service may grow past any fixed width is neither wrapped nor lost.
struct ResultCount {
  bool negative = false;
  /// Without leading zeros; "0" for zero.
  std::string digits = "0";

  bool isZero() const { return digits == "0"; }
  std::string text() const { return (negative ? "-" : "") + digits; }
  bool notAbove(const ResultCount &other) const {
    if (negative != other.negative) {
      return negative;
    }
    // Without leading zeros, the longer number is the larger; numbers of one length compare digit by digit.
    const int magnitudeOrder = digits.size() == other.digits.size()  ? digits.compare(other.digits)
                               : digits.size() < other.digits.size() ? -1
                                                                     : 1;
    return negative ? magnitudeOrder >= 0 : magnitudeOrder <= 0;
  }
};

/// An optional "+", an optional "-" and decimal digits; zero for anything else.
ResultCount countOf(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  ResultCount count;
  if (!text.empty() && text.front() == '-') {
    count.negative = true;
    text.remove_prefix(1);
  }
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return ResultCount{};
  }
  const std::size_t firstNonZero = text.find_first_not_of('0');
  if (firstNonZero == std::string_view::npos) {
    return ResultCount{};
  }
  count.digits = std::string(text.substr(firstNonZero));
  return count;
}

void printWarnings(const std::string &warnings) {
  const std::vector<std::string> lines = unicode::split(unicode::replaceAll(warnings, "\\n", "\n"), "\n");
  std::size_t width = 0;
  for (const std::string &text : lines) {
    width = std::max(width, unicode::length(text));
  }
  const LineColors &c = lineColors();
  const platform::LineText rule = c.YELLOW + std::string(width, '-') + c.RESET;
  line(rule, {"mt", "bold"});
  // The service composed the warnings as lines of its own, each shown as it wrote it.
  for (const std::string &text : lines) {
    line(c.CYAN + platform::LineText::composedByService(text) + c.RESET, {"bold"});
  }
  line(rule, {"mb", "bold"});
}

} // namespace

UploadTransfer::UploadTransfer(std::string url, bool simulate, bool quiet, ImportWait wait)
    : url_(std::move(url)), simulate_(simulate), quiet_(quiet), wait_(wait) {}

platform::LineText UploadTransfer::announcement(std::size_t bundleSize, const std::string &branch) {
  platform::LineText text("Uploading ");
  text += bundleSize >= 1024 ? platform::LineText(std::to_string(bundleSize / 1024)) + " kB"
                             : platform::LineText(std::to_string(bundleSize)) + " B";
  if (!unicode::isBlank(branch)) {
    text += platform::LineText(" to branch `") + branch + "`";
  }
  return text + "...";
}

void UploadTransfer::upload(const std::string &writeKey, const std::string &branch, platform::ByteView bundle) const {
  if (simulate_) {
    return;
  }
  try {
    send(writeKey, branch, bundle);
  } catch (const std::bad_alloc &) {
    throw;
  } catch (...) {
    try {
      throw;
    } catch (const HttpException &) {
      throw;
    } catch (const ConnectionException &) {
      throw;
    } catch (const platform::http::RefusedHeaderException &) {
      throw;
    } catch (...) {
      // The replacement carries no cause (its message stands alone), so this is the only place to show it.
      printTraceIfAllowed(std::current_exception());
      throw UploadException("The connection to the Parlento servers has failed.");
    }
  }
}

void UploadTransfer::send(const std::string &writeKey, const std::string &branch, platform::ByteView bundle) const {
  if (!quiet_) {
    line(announcement(bundle.size(), branch), {"mt", "mb"});
  }
  platform::http::Headers headers;
  if (!unicode::isBlank(branch)) {
    headers.emplace_back("X-Parlento-Branch", branch);
  }
  std::string address = url_ + "/v2";
  if (wait_ == ImportWait::Wait) {
    address += "?waitForImport=true&features=%7Cresult%7C";
  }
  const platform::http::TextResponse reply = platform::http::Http().postFile(address, writeKey, bundle, headers);
  const std::vector<std::string> fields = tools::processHttpResponseData(reply);

  if (wait_ == ImportWait::Async && !quiet_) {
    lineSuccess("Your data has been uploaded to Parlento. It's scheduled for processing and will be imported soon.",
                {"mt"});
    lineSuccess("You will be notified about the progress on the Parlento platform (through notifications).", {"mb"});
  }
  // A 200 reply always has a body, the empty one included; an empty body has no project field and fails below.
  if (!reply.body) {
    return;
  }
  printResult(fields);
}

platform::LineText UploadTransfer::projectLink(const std::vector<std::string> &fields) const {
  // A reply without the project field is not a successful upload reply; the caller reports it as a failure.
  return platform::LineText("Your app on Parlento: ") + tools::baseUrl(url_) + tools::urlPath(fields.at(0));
}

void UploadTransfer::printResult(const std::vector<std::string> &fields) const {
  const bool hasResult = fields.size() > 1 && !unicode::isBlank(fields[1]);
  if (hasResult && !std::string_view(fields[1]).starts_with(kResultPrefix)) {
    lineError("IMPORT ERROR:", {"mt"});
    // The service's own report of what it could not import, its lines as it composed them.
    lineWarn(platform::LineText::composedByService(fields[1]), {"mb"});
    lineSuccess(projectLink(fields), {"mt", "mb"});
    throw HttpException(platform::LineText());
  }

  platform::LineText resultLine;
  ResultCount used;
  ResultCount limit;
  if (hasResult) {
    const std::string &text = fields[1];
    const std::vector<std::string> parts = unicode::split(text.substr(kResultPrefix.size()), ",");
    if (parts.size() >= 3) {
      resultLine = platform::LineText("Upload results: ") + parts[0] + " added, " + parts[1] + " updated, " + parts[2] +
                   " deprecated";
    }
    if (parts.size() >= 5) {
      used = countOf(parts[3]);
      limit = countOf(parts[4]);
    }
  }
  if (!unicode::isBlank(resultLine.str())) {
    lineSuccess(resultLine, {"mt"});
  }
  if (!used.isZero() && !limit.isZero()) {
    const platform::LineText usage =
        platform::LineText("Using ") + used.text() + " out of " + limit.text() + " source keys";
    if (used.notAbove(limit)) {
      lineSuccess(usage);
    } else {
      lineError(usage + " - running over limit, changes won't be published!", {"mt", "mb"});
    }
  }
  lineSuccess(projectLink(fields), {"bold", "mt", "mb"});
  if (fields.size() > 2 && !unicode::isBlank(fields[2])) {
    printWarnings(fields[2]);
  }
}

} // namespace cli::commands::impl::upload
