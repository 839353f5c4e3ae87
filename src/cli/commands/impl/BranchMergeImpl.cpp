/*
 * Runs one branch-merge operation against the service and prints its report. process() picks the
 * key by operation, posts the serialised request to /v2/branches/<operation>, then either prints
 * the merge message or decodes a MergeAnalysis for printAnalysis, printConflicts or printFailures.
 * These printers share local helpers that sort rows by language name, draw tree row starts, build
 * phrase edit links and turn the service's markers into colour codes. When conflicts or failures
 * are found and the matching fail option is on, the exit code is set instead of throwing, so the
 * whole report still prints.
 */
#include "cli/commands/impl/BranchMergeImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/Printer.hpp"
#include "cli/Settings.hpp"
#include "cli/commands/impl/branch/TableRule.hpp"
#include "cli/commands/impl/branch/Utf16Order.hpp"
#include "cli/platform/Bytes.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Responses.hpp"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

namespace cli::commands::impl {

namespace {

using models::MergeAnalysis;
using platform::LineText;
using platform::unicode::replaceAll;

// Absent names first, then by code unit; equal names keep their order.
template <typename T> void sortByName(std::vector<std::pair<std::optional<std::string>, T>> &entries) {
  // Example: names [b, absent, a] sort to [absent, a, b]. Two absent names compare equal, so the
  // stable sort keeps their order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto &left, const auto &right) {
    if (!left.first || !right.first) {
      return !left.first && right.first;
    }
    return branch::utf16Less(*left.first, *right.first);
  });
}

// An id missing from langNames gives nullopt, which callers print as "null" or sort first.
std::optional<std::string> nameOf(const MergeAnalysis &analysis, std::int32_t langId) {
  const std::string *name = analysis.langNames.find(langId);
  return name != nullptr ? std::optional<std::string>(*name) : std::nullopt;
}

// The last row of a section gets a corner and every other row gets a tee, so each section closes
// like a tree.
LineText rowStart(bool last) {
  const LineColors &c = lineColors();
  return c.MAGENTA + " " + (last ? LineText("\u2514") : LineText("\u251C")) + "\u2500" + c.RESET + " ";
}

// One section of per-language counts. An empty map prints nothing, not even the title.
void printStats(const MergeAnalysis::Counts &counts, const MergeAnalysis &analysis, const LineText &title,
                const LineText &color) {
  if (counts.empty()) {
    return;
  }
  const LineColors &c = lineColors();
  lineBold(color + title, {"mt"});
  // Rows are resolved to names before sorting, so the order follows the printed names and not the
  // language ids.
  std::vector<std::pair<std::optional<std::string>, std::int64_t>> rows;
  for (const auto &[langId, count] : counts) {
    rows.emplace_back(nameOf(analysis, langId), count);
  }
  sortByName(rows);
  for (std::size_t index = 0; index < rows.size(); ++index) {
    line(rowStart(index + 1 == counts.size()) + color + rows[index].first.value_or("null") + ": " + c.BOLD +
         std::to_string(rows[index].second) + c.RESET);
  }
}

// Sorts a list of names into one section. Absent names sort first and are then left out of the
// rows, so only present names appear.
void printStats(const std::vector<std::optional<std::string>> &names, const LineText &title, const LineText &color) {
  if (names.empty()) {
    return;
  }
  const LineColors &c = lineColors();
  lineBold(color + title, {"mt"});
  std::vector<std::pair<std::optional<std::string>, int>> sorted;
  for (const auto &name : names) {
    sorted.emplace_back(name, 0);
  }
  sortByName(sorted);
  std::vector<std::string> printed;
  for (const auto &entry : sorted) {
    if (entry.first) {
      printed.push_back(*entry.first);
    }
  }
  for (std::size_t index = 0; index < printed.size(); ++index) {
    line(rowStart(index + 1 == printed.size()) + color + printed[index] + c.RESET);
  }
}

// Example: label "Source", project "p1", language 5 and phrase "x" give the base URL followed by
// "/p/p1/phrases/5/edit/x".
LineText linkLine(const LineText &label, const std::string &projectId, std::int32_t langId,
                  const std::string &phraseId) {
  const LineColors &c = lineColors();
  return c.BOLD + label + c.RESET + ": " + settings::kWebBaseUrl + "/p/" + projectId + "/phrases/" +
         std::to_string(langId) + "/edit/" + phraseId;
}

// Prints the bold heading of one entry as source id, file, [language name] and key, separated by "
// -- ".
void printHeader(const MergeAnalysis &analysis, const std::string &sourceId, const std::string &file,
                 std::int32_t langId, const std::string &key) {
  const LineColors &c = lineColors();
  lineBold(c.GREEN + sourceId + c.RESET + " -- " + c.CYAN + c.BOLD + file + c.RESET + " -- " + c.CYAN + c.BOLD + "[" +
               nameOf(analysis, langId).value_or("null") + "]" + c.RESET + " -- " + c.CYAN + c.BOLD + key + c.RESET,
           {"mt"});
}

} // namespace

// Only stores the arguments; nothing is loaded or sent until process().
BranchMergeImpl::BranchMergeImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                                 std::optional<std::string> writeKey, std::optional<std::string> readKey,
                                 std::string operation, models::MergeBranches request, bool failOnConflicts,
                                 bool failOnFailures, bool async)
    : access_{std::move(url), std::move(config), std::move(keyFile), std::move(writeKey), std::move(readKey)},
      operation_(std::move(operation)), request_(std::move(request)), failOnConflicts_(failOnConflicts),
      failOnFailures_(failOnFailures), async_(async) {}

// Only "analysis" and "conflicts" use the read key. Every other operation, "merge" and "failures"
// included, uses the write key.
bool BranchMergeImpl::usesReadKey(std::string_view operation) {
  return operation == "analysis" || operation == "conflicts";
}

void BranchMergeImpl::process() const {
  try {
    const bool readKey = usesReadKey(operation_);
    // The key this operation will send is the one the configuration load must require, so a
    // missing key fails here, before any request.
    const config::Config config = access_.loadConfig(!readKey, readKey);
    line("Processing...", {"mt", "mb"});
    // Example: operation "merge" with async gives url + "/v2/branches/merge?async=true". The
    // operation name goes into the path as given.
    const std::string address = access_.url + "/v2/branches/" + operation_ + (async_ ? "?async=true" : "");
    const std::string body = tools::records::toJson(request_, tools::defaultJson());
    const platform::http::TextResponse reply =
        platform::http::Http().postFile(address, readKey ? config.readKey : config.writeKey, platform::asBytes(body));
    // The response check runs before any output. A failing reply throws into the catch below, so
    // no partial report is printed.
    const std::vector<std::string> fields = tools::processHttpResponseData(reply);

    // A merge prints only the first response field as its success message, or nothing when there
    // are no fields.
    if (operation_ == "merge") {
      if (!fields.empty()) {
        lineSuccess(platform::LineText(fields.front()), {"bold", "mt"});
      }
      return;
    }
    // Any other operation name ends here after the response check, printing nothing more.
    if (operation_ != "analysis" && operation_ != "conflicts" && operation_ != "failures") {
      return;
    }
    const auto analysis = tools::records::fromJson<MergeAnalysis>(platform::unicode::trim(reply.body.value_or("")),
                                                                  tools::preparedJson());
    if (operation_ == "analysis") {
      printAnalysis(analysis);
      // Analysis judges by the count maps. Either non-empty map, with its fail option on, sets the
      // same report-failed exit code.
      if (!analysis.conflictingTranslationsCount.empty() && failOnConflicts_) {
        ExceptionProcessor::exitCode = kReportFailedExitCode;
      }
      if (!analysis.failedTranslationsCount.empty() && failOnFailures_) {
        ExceptionProcessor::exitCode = kReportFailedExitCode;
      }
    } else if (operation_ == "conflicts") {
      // Conflicts and failures judge by their detailed lists. An empty list prints a success line
      // and leaves the exit code as it is.
      if (analysis.conflictingTranslations.empty()) {
        lineSuccess("No conflicts found.", {"mt"});
      } else {
        printConflicts(analysis);
        if (failOnConflicts_) {
          ExceptionProcessor::exitCode = kReportFailedExitCode;
        }
      }
    } else {
      if (analysis.failedTranslations.empty()) {
        lineSuccess("No failures found.", {"mt"});
      } else {
        printFailures(analysis);
        if (failOnFailures_) {
          ExceptionProcessor::exitCode = kReportFailedExitCode;
        }
      }
    }
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

// Sections print in a fixed order: conflicts and failures in red, updates and resolutions in cyan,
// new items in yellow, matches in green. Each empty section is skipped.
void BranchMergeImpl::printAnalysis(const MergeAnalysis &analysis) {
  const LineColors &c = lineColors();
  printStats(analysis.conflictingTranslationsCount, analysis, "Conflicting Translations", c.RED);
  printStats(analysis.failedTranslationsCount, analysis, "Failed Translations", c.RED);
  printStats(analysis.transferTranslationsCount, analysis, "Updated Translations", c.CYAN);
  printStats(analysis.resolvedFromSourceCount, analysis, "Resolved From Source", c.CYAN);
  printStats(analysis.resolvedFromTargetCount, analysis, "Resolved From Target", c.CYAN);
  printStats(analysis.missingTranslationsCount, analysis, "New Translations", c.YELLOW);
  printStats(analysis.missingPhrasesCount, analysis, "New Keys", c.YELLOW);
  // Created languages are mapped to names, and unknown ones become absent, so printStats drops
  // them.
  std::vector<std::optional<std::string>> languages;
  for (std::int32_t langId : analysis.createdLangs) {
    languages.push_back(nameOf(analysis, langId));
  }
  printStats(languages, "New Languages", c.YELLOW);
  printStats(std::vector<std::optional<std::string>>(analysis.createdFiles.begin(), analysis.createdFiles.end()),
             "New Files", c.YELLOW);
  printStats(analysis.equalTranslationsCount, analysis, "Matching Translations", c.GREEN);
  // Deprecated keys are a single total, so they get one line and only when the total is above
  // zero.
  if (analysis.deprecatedMissingCount > 0) {
    lineBold(c.RED + "Deprecated Keys: " + std::to_string(analysis.deprecatedMissingCount), {"mt"});
  }
}

// Each conflict is a block opened by a rule: heading, then the source link and value, then the
// target link and value. A final rule closes the list.
void BranchMergeImpl::printConflicts(const MergeAnalysis &analysis) {
  const LineColors &c = lineColors();
  for (const MergeAnalysis::ConflictKey &conflict : analysis.conflictingTranslations) {
    line(branch::kTableRule, {"mt"});
    printHeader(analysis, conflict.sourceId, conflict.file, conflict.langId, conflict.key);
    line(linkLine("Source", analysis.sourceProjectId, conflict.langId, conflict.sourceId), {"mt"});
    line(c.MAGENTA + LineText(formatValue(conflict.sourceValue)) + c.RESET);
    line(linkLine("Target", analysis.targetProjectId, conflict.langId, conflict.targetId), {"mt"});
    line(c.MAGENTA + LineText(formatValue(conflict.targetValue)) + c.RESET);
  }
  line(branch::kTableRule, {"mt", "mb"});
}

void BranchMergeImpl::printFailures(const MergeAnalysis &analysis) {
  const Colors &codes = colors();
  const LineColors &c = lineColors();
  for (const MergeAnalysis::FailureKey &failure : analysis.failedTranslations) {
    line(branch::kTableRule, {"mt"});
    printHeader(analysis, failure.sourceId, failure.file, failure.langId, failure.key);
    line(linkLine("Source", analysis.sourceProjectId, failure.langId, failure.sourceId));
    // For a failure marked base, the target link uses the target project's language instead of the
    // failure's own language.
    line(linkLine("Target", analysis.targetProjectId, failure.base ? analysis.targetProjectLang : failure.langId,
                  failure.targetId));
    // The reason is the service's text with its markers made colour codes, which hold no tab or line feed:
    // entering whole as outside text escapes the reason's own and leaves the codes as they are.
    const std::string reason = replaceAll(replaceAll(failure.reason, "$#NO#$", codes.RESET + codes.YELLOW + codes.BOLD),
                                          "$#CL#$", codes.RESET + codes.RED);
    line(c.RED + LineText(reason) + c.RESET);
  }
  line(branch::kTableRule, {"mt", "mb"});
}

// Turns a raw value from the service into console text. The exact marker "$#NULL#$" prints as
// "{empty}". Other values have their markers replaced with colour codes and are then trimmed.
std::string BranchMergeImpl::formatValue(const std::string &value) {
  if (value == "$#NULL#$") {
    return "{empty}";
  }
  const Colors &c = colors();
  // Markers are replaced before trimming, so leading or trailing whitespace around a marker is
  // trimmed along with the rest of the value.
  const std::string marked = replaceAll(replaceAll(value, "$#NO#$", c.RESET + c.YELLOW), "$#CL#$", c.RESET + c.MAGENTA);
  return std::string(platform::unicode::trim(marked));
}

} // namespace cli::commands::impl
