/*
 * Tests the branch merge command: formatValue and the printers for a merge analysis and its
 * failures are checked against captured output, and a fixture drives process() against a loopback
 * HTTP server to check the requests sent and the exit code left in ExceptionProcessor. The
 * captured helper can keep colours on, so coloured output is compared with the escape strings from
 * colors(). reply builds a complete analysis body into which a test splices its own lists and
 * conflict counts.
 */
#include "cli/commands/impl/BranchMergeImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace cli::commands::impl {
namespace branch_merge_impl_test {

using models::MergeAnalysis;
using testing_support::LoopbackHttpServer;

// Colours follow withColors only for the print call and are set back on afterwards; wasBlank is
// cleared so the output starts with its own leading blank line.
std::string captured(const std::function<void()> &print, bool withColors = false) {
  GLOBAL_USE_COLORS = withColors;
  wasBlank = false;
  ::testing::internal::CaptureStdout();
  print();
  std::string output = ::testing::internal::GetCapturedStdout();
  GLOBAL_USE_COLORS = true;
  return output;
}

TEST(BranchMergeImpl, formatValueRendersTheServiceMarkers) {
  const Colors &c = colors();
  struct Row {
    std::string value;
    std::string formatted;
  } rows[] = {
      {"$#NULL#$", "{empty}"},
      {"$#NULL#$ ", "$#NULL#$"},
      {"  padded\t", "padded"},
      {"a $#NO#$b$#CL#$ c", "a " + c.RESET + c.YELLOW + "b" + c.RESET + c.MAGENTA + " c"},
      {"", ""},
  };
  // Only the exact marker becomes {empty}; a marker with a trailing blank is trimmed but kept as
  // text, surrounding whitespace is trimmed, and the inline pair of markers turns the enclosed
  // text yellow before switching to magenta for the rest.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(BranchMergeImpl::formatValue(row.value), row.formatted);
  }
}

TEST(BranchMergeImpl, analysisSortsNamesByCodeUnitAndDrawsTheLastRowAsCorner) {
  MergeAnalysis analysis;
  // Id 9 has counts and a created language but no name, which exercises the paths for a missing
  // name.
  analysis.langNames = {{1, "german"}, {2, "German"}, {3, "\xEF\xBF\xBD"}, {4, "\xF0\x9F\x98\x80"}};
  analysis.missingTranslationsCount = {{1, 5}, {9, 1}, {2, 7}};
  analysis.missingPhrasesCount = {{3, 1}, {4, 2}};
  analysis.createdLangs = {9, 1};
  analysis.resolvedFromSourceCount = {{2, 0}};
  // The sections keep their fixed order, whatever order the record's fields were filled in.
  const std::string expected = "\nResolved From Source\n"
                               " \u2514\u2500 German: 0\n"
                               "\nNew Translations\n"
                               " \u251C\u2500 null: 1\n"
                               " \u251C\u2500 German: 7\n"
                               " \u2514\u2500 german: 5\n"
                               "\nNew Keys\n"
                               " \u251C\u2500 \xF0\x9F\x98\x80: 2\n" // U+1F600 is a surrogate pair, below U+FFFD
                               " \u2514\u2500 \xEF\xBF\xBD: 1\n"
                               "\nNew Languages\n"
                               " \u2514\u2500 german\n";
  // Sections come in a fixed order, each with tee glyphs and a corner on its last row; a zero
  // count is still listed; an id without a name is shown as null and comes first; named rows sort
  // by UTF-16 code unit, putting German before german; a created language without a name is left
  // out.
  EXPECT_EQ(captured([&] { BranchMergeImpl::printAnalysis(analysis); }), expected);
  // An analysis with nothing filled in prints nothing, not even a blank line.
  EXPECT_EQ(captured([] { BranchMergeImpl::printAnalysis(MergeAnalysis{}); }), "");
}

TEST(BranchMergeImpl, colouredRowsAndReasonMarkers) {
  const Colors &c = colors();
  MergeAnalysis analysis;
  analysis.langNames = {{5, "Czech"}};
  analysis.equalTranslationsCount = {{5, 3}};
  // With colours on, the heading is bold green, the glyph magenta and the count bold after the
  // green name.
  EXPECT_EQ(captured([&] { BranchMergeImpl::printAnalysis(analysis); }, true),
            "\n" + c.BOLD + c.GREEN + "Matching Translations" + c.RESET + "\n" + c.MAGENTA + " \u2514\u2500" + c.RESET +
                " " + c.GREEN + "Czech: " + c.BOLD + "3" + c.RESET + "\n");

  analysis.sourceProjectId = "sp";
  analysis.targetProjectId = "tp";
  // One failure row is enough; its reason text carries the highlight markers checked below.
  analysis.failedTranslations = {{"s", "t", "f", 5, "k", "why $#NO#$this$#CL#$ now", false}};
  const std::string output = captured([&] { BranchMergeImpl::printFailures(analysis); }, true);
  // In colour the marked word is yellow and bold with red on either side; without colour the
  // markers are dropped and the reason reads as plain text.
  EXPECT_NE(
      output.find(c.RED + "why " + c.RESET + c.YELLOW + c.BOLD + "this" + c.RESET + c.RED + " now" + c.RESET + "\n"),
      std::string::npos)
      << output;
  const std::string plain = captured([&] { BranchMergeImpl::printFailures(analysis); });
  EXPECT_NE(plain.find("\nwhy this now\n"), std::string::npos) << plain;
}

class BranchMergeProcess : public ::testing::Test {
protected:
  // Each test starts from reset options, a working folder that does not exist and a zero exit
  // code, the last being a static shared by all tests.
  void SetUp() override {
    resetGlobalOptions();
    GLOBAL_WORKING_DIR = "/nonexistent-parlento-branch-merge-test";
    ExceptionProcessor::exitCode = 0;
  }
  void TearDown() override {
    resetGlobalOptions();
    ExceptionProcessor::exitCode = 0;
  }

  // Runs one command with the fixed branches s and t, key W and key R, and returns its captured
  // output; the server is reached under the /cli prefix.
  std::string run(const std::string &operation, bool failOnConflicts, bool failOnFailures, bool async = false) {
    models::MergeBranches request;
    request.branch1 = "s";
    request.branch2 = "t";
    return captured([&] {
      BranchMergeImpl(server.url("/cli"), "parlento.json", std::nullopt, "W", "R", operation, request, failOnConflicts,
                      failOnFailures, async)
          .process();
    });
  }

  // lists is spliced in before the count fields, so a non-empty value must end with a comma, and
  // conflictCounts becomes the conflictingTranslationsCount object.
  static std::string reply(const std::string &lists, const std::string &conflictCounts) {
    return R"({"sourceProjectId":"s","targetProjectId":"t","sourceProjectLang":1,"targetProjectLang":2,)" + lists +
           R"("missingPhrasesCount":{},"missingTranslationsCount":{},"transferTranslationsCount":{},)"
           R"("conflictingTranslationsCount":)" +
           conflictCounts +
           R"(,"resolvedFromSourceCount":{},"resolvedFromTargetCount":{},"failedTranslationsCount":{},)"
           R"("equalTranslationsCount":{},"deprecatedMissingCount":0,"createdFiles":[],"createdLangs":[],)"
           R"("langNames":{}})";
  }

  LoopbackHttpServer server;
};

TEST_F(BranchMergeProcess, postsTheRequestWithTheOperationsKey) {
  server.setDefault({200, "$@:||ok_||Done.||Other"});
  // The async merge prints Processing... and then the message carried in the reply's envelope.
  EXPECT_EQ(run("merge", false, false, true), "\nProcessing...\n\nDone.\n");
  server.setDefault({200, reply("", "{}")});
  run("analysis", true, true);
  const auto requests = server.requests();
  // The merge posts to the merge path with async=true and the W key, sending only the two branch
  // names as JSON; the analysis goes to its own path without the query and with the R key.
  ASSERT_EQ(requests.size(), 2U);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/cli/v2/branches/merge?async=true");
  EXPECT_EQ(requests[0].header("Authorization"), "bearer W");
  EXPECT_EQ(requests[0].body, R"({"branch1":"s","branch2":"t"})");
  EXPECT_EQ(requests[1].target, "/cli/v2/branches/analysis");
  EXPECT_EQ(requests[1].header("Authorization"), "bearer R");
  EXPECT_EQ(ExceptionProcessor::exitCode, 0);
}

TEST_F(BranchMergeProcess, exitCodeFollowsTheReportAndTheSwitches) {
  const std::string conflict =
      R"("conflictingTranslations":[{"sourceId":"a","targetId":"b","file":"f","sourceValue":"x",)"
      R"("targetValue":"y","langId":1,"key":"k"}],)";
  struct Row {
    std::string name;
    std::string operation;
    std::string body;
    bool failOnConflicts;
    int exitCode;
  } rows[] = {
      {"a zero count still fails", "analysis", reply("", R"({"3":0})"), true, 127},
      {"switched off", "analysis", reply("", R"({"3":0})"), false, 0},
      {"conflict listed", "conflicts", reply(conflict, "{}"), true, 127},
      {"counts alone do not fail the list", "conflicts", reply("", R"({"3":1})"), true, 0},
      {"conflicts do not fail the failure list", "failures", reply(conflict, "{}"), true, 0},
      {"merge never reads the report", "merge", reply(conflict, R"({"3":1})"), true, 0},
      {"bad reply", "conflicts", R"({"sourceProjectId":"s"})", true, 90},
  };
  // The analysis operation exits with 127 whenever the conflicting-count object has any entry,
  // even a zero one, unless failOnConflicts is off; the conflicts operation fails only on listed
  // conflicts; the failures operation ignores conflicts; merge does not read the report; a reply
  // missing fields gives 90.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Reset per row so one row's exit code cannot carry into the next.
    ExceptionProcessor::exitCode = 0;
    server.setDefault({200, row.body});
    run(row.operation, row.failOnConflicts, true);
    EXPECT_EQ(ExceptionProcessor::exitCode, row.exitCode);
  }
}

} // namespace branch_merge_impl_test
} // namespace cli::commands::impl
