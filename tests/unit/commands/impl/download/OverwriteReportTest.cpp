/*
 * Tests the warning printed when several downloaded files share one target: a Collector from
 * DownloadValidator records each target with a description, and printOverwriteReport prints a
 * block for each target recorded more than once. The report helper captures the output with
 * colours off.
 */
#include "cli/commands/impl/download/OverwriteReport.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"

#include <gtest/gtest.h>
#include <string>

namespace cli::commands::impl::download {
namespace overwrite_report_test {

using validations::DownloadValidator;

// wasBlank is cleared before capture so the report starts with its own blank line; colours return
// on afterwards.
std::string report(const DownloadValidator::Collector &collector) {
  GLOBAL_USE_COLORS = false;
  wasBlank = false;
  ::testing::internal::CaptureStdout();
  printOverwriteReport(collector);
  std::string output = ::testing::internal::GetCapturedStdout();
  GLOBAL_USE_COLORS = true;
  return output;
}

TEST(OverwriteReport, printsNothingWhenEveryTargetHasOneFile) {
  // Two targets recorded once each, even with the same description, give no output at all.
  DownloadValidator::Collector collector{platform::io::MpFile(".")};
  collector.record("./a.xml", "lang=de");
  collector.record("./b.xml", "lang=de");
  EXPECT_EQ(report(collector), "");
}

TEST(OverwriteReport, listsEachOverwrittenTargetRelativeToTheBaseFolder) {
  struct Row {
    const char *base;
    const char *target;
    const char *shown;
  };
  // Targets are shown relative to the base folder: a ./ prefix or the base folder is removed, and
  // with an empty base an absolute path loses its leading slash.
  const Row rows[] = {{".", "./values/strings.xml", "values/strings.xml"},
                      {"", "values/strings.xml", "values/strings.xml"},
                      {"out", "out/values/strings.xml", "values/strings.xml"},
                      {"", "/abs/strings.xml", "abs/strings.xml"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.base);
    DownloadValidator::Collector collector{platform::io::MpFile(row.base)};
    collector.record(row.target, "lang=de, file=strings.xml");
    collector.record("unique", "lang=de");
    collector.record(row.target, "lang=fr, file=strings.xml");
    // Builds a second clashing target in the same folder by replacing strings with other, for
    // example ./values/other.xml.
    const std::string other = std::string(row.target).replace(std::string(row.target).rfind("strings"), 7, "other");
    collector.record(other, "lang=fr");
    collector.record(other, "lang=it");
    // Each clashing target is listed with its descriptions in recording order, strings before
    // other as they were first recorded, and unique, recorded once, is left out.
    EXPECT_EQ(report(collector),
              std::string("\n=========== WARNING, FILES OVERWRITTEN ============\n"
                          "You are attempting to store several downloaded files to the same "
                          "target file.\n"
                          "This is usually undesired behavior caused by misconfigured download "
                          "section.\n"
                          "\nProblem detected for `") +
                  row.shown +
                  "` being target for:\n"
                  "  - lang=de, file=strings.xml\n"
                  "  - lang=fr, file=strings.xml\n"
                  "\nProblem detected for `" +
                  std::string(row.shown).replace(std::string(row.shown).rfind("strings"), 7, "other") +
                  "` being target for:\n"
                  "  - lang=fr\n"
                  "  - lang=it\n"
                  "===================================================\n");
  }
}

} // namespace overwrite_report_test
} // namespace cli::commands::impl::download
