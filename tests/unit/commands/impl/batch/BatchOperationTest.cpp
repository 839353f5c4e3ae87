/*
 * Tests the shared flow of the batch commands ApproveImpl, TranslateBatchImpl and TmImpl. Each one
 * resolves its language code to an id from the project's language list, starts the operation with
 * a request that carries headers, polls the result by the returned id and prints a summary. The
 * table tests pin the exact query strings and headers each command builds. The fixture tests run
 * whole operations against a loopback server and compare everything printed, including the
 * messages and exit codes of each failure path. The exit codes are read from the process-wide
 * ExceptionProcessor::exitCode, so every run resets it first.
 */
#include "cli/commands/impl/batch/BatchOperation.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/commands/impl/batch/ApproveImpl.hpp"
#include "cli/commands/impl/batch/TmImpl.hpp"
#include "cli/commands/impl/batch/TranslateBatchImpl.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::commands::impl::batch {
namespace batch_operation_test {

using testing_support::LoopbackHttpServer;

// One language-list entry with the given id and code; all other fields are fixed.
std::string language(int id, const std::string &code) {
  return R"({"id":)" + std::to_string(id) + R"(,"isSource":false,"code":")" + code +
         R"(","name":"x","total":1,"review":0,"current":1,"sourceChanged":0,"needImprovement":0,"published":true})";
}

// de is 5, en is -3 and cs is 9. The negative id shows that ids are passed on as signed numbers.
const std::string kLanguages = "[" + language(5, "de") + "," + language(-3, "en") + "," + language(9, "cs") + "]";

// Defaults: write key "W", language "de", type "all:latest", phrases "all" and an empty branch.
ApproveImpl approve(const std::string &url, std::optional<std::string> writeKey = "W", std::string phrases = "all",
                    std::optional<std::string> branch = "") {
  return ApproveImpl(url, "parlento.json", "", std::move(writeKey), "", "de", "all:latest", true, false, false, false,
                     std::move(phrases), std::move(branch));
}

TranslateBatchImpl translate(const std::string &url, std::string lang, std::string sourceLang,
                             std::optional<std::string> branch) {
  return TranslateBatchImpl(url, "parlento.json", "", "W", "", std::move(lang), "deepl", false, false, false,
                            std::move(sourceLang), false, false, "all", std::move(branch));
}

TmImpl tm(const std::string &url) {
  return TmImpl(url, "parlento.json", "", "W", "", "cs", true, "", false, false, false, false, false, "all", "");
}

// Parameters follow a fixed order and every flag is written out. Exactly "all" phrases are left
// out, but "ALL" and " all" are sent. Spaces and '&' are percent-encoded. A blank source language
// or blank source project list is dropped. For translate and tm, review is the inverse of its
// constructor flag, and the approve query never carries phrases.
TEST(BatchQuery, queriesFollowTheMembersKeyOrder) {
  struct Row {
    std::string name;
    std::string query;
    std::string expected;
  };
  const std::string u = "http://x/cli";
  const Row rows[] = {
      {"approve defaults", approve(u).query(),
       "?type=all:latest&newOnly=false&processApproved=false&deprecated=false&hidden=false"},
      {"approve flags", ApproveImpl(u, "c", "", "", "", "de", "human:qrt", false, true, true, true, "1,2", "").query(),
       "?type=human:qrt&newOnly=true&processApproved=true&deprecated=true&hidden=true"},
      {"translate defaults", translate(u, "de", "", "").query(""),
       "?engine=deepl&review=true&sourceChanged=false&existingTranslation=false&deprecated=false&hidden=false"},
      {"translate everything",
       TranslateBatchImpl(u, "c", "", "", "", "de", "google", true, true, true, "en", true, true, "1, 2 & 3", "")
           .query("-3"),
       "?engine=google&review=false&sourceChanged=true&existingTranslation=true&sourceLang=-3&phrases=1,%202%20%26%203"
       "&deprecated=true&hidden=true"},
      {"translate blank source and ALL phrases",
       TranslateBatchImpl(u, "c", "", "", "", "de", "azure", false, false, false, "  ", false, false, "ALL", "")
           .query(""),
       "?engine=azure&review=true&sourceChanged=false&existingTranslation=false&phrases=ALL&deprecated=false"
       "&hidden=false"},
      {"tm defaults", TmImpl(u, "c", "", "", "", "de", false, "", false, false, false, false, false, "all", "").query(),
       "?review=true&allSources=false&externalOnly=false&existingTranslation=false&deprecated=false&hidden=false"},
      {"tm blank projects",
       TmImpl(u, "c", "", "", "", "de", true, "   ", true, true, true, true, true, " all", "").query(),
       "?review=false&allSources=true&externalOnly=true&existingTranslation=true&phrases=%20all&deprecated=true"
       "&hidden=true"},
      {"tm projects",
       TmImpl(u, "c", "", "", "", "de", false, "12, 34", false, false, false, false, false, "all", "").query(),
       "?review=true&sourceProjects=12,%2034&allSources=false&externalOnly=false&existingTranslation=false"
       "&deprecated=false&hidden=false"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.query, row.expected);
  }
}

// Approve leaves out only the exact "all" and passes any other phrases value verbatim, even an
// empty one.
TEST(BatchQuery, approveSendsPhrasesOnlyInItsHeader) {
  EXPECT_EQ(approve("u").phrasesHeader(), std::nullopt);
  for (const char *phrases : {"ALL", " all", "1,2,3", ""}) {
    SCOPED_TRACE(phrases);
    EXPECT_EQ(approve("u", "W", phrases).phrasesHeader(), std::optional<std::string>(phrases));
  }
  // A blank branch adds no branch header. A phrases value is added only when present, after the
  // language id.
  EXPECT_EQ(batchHeaders(-3, "1,2", " "),
            (platform::http::Headers{{"X-Parlento-Lang", "-3"}, {"X-Parlento-Phrases", "1,2"}}));
  EXPECT_EQ(batchHeaders(5, std::nullopt, "dev"),
            (platform::http::Headers{{"X-Parlento-Lang", "5"}, {"X-Parlento-Branch", "dev"}}));
  // The counts are printed as given, negative ones included.
  EXPECT_EQ(batchSummary("Approve completed: ", 120, 0, -3).str(),
            "Approve completed: 120 processed, 0 errors, -3 skipped.");
}

class BatchOperationTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobalOptions();
    // Points at a path not expected to exist, so no file under the working directory can affect
    // the runs.
    GLOBAL_WORKING_DIR = "/nonexistent-parlento-batch-test";
    GLOBAL_USE_COLORS = false;
    wasBlank = false;
    ExceptionProcessor::exitCode = 0;
  }
  void TearDown() override {
    resetGlobalOptions();
    ExceptionProcessor::exitCode = 0;
  }

  // Runs `operation` and returns everything it printed (standard output, then standard error), without the
  // polling spinner's line clearing.
  template <class Impl> std::string run(const Impl &operation) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    operation.process();
    std::string out = testing::internal::GetCapturedStdout();
    const std::string clear = "\r            \r";
    for (auto at = out.find(clear); at != std::string::npos; at = out.find(clear)) {
      out.erase(at, clear.size());
    }
    return out + testing::internal::GetCapturedStderr();
  }

  LoopbackHttpServer server;
  // Initialised after server, because members are initialised in declaration order.
  std::string url = server.url("/cli");
};

// Resolves de to id 5 with a GET, starts with a PUT that has an empty body and the id and phrases
// headers, then polls once. Whitespace around replies and extra members are tolerated, and
// lastError is printed after the summary.
TEST_F(BatchOperationTest, approveResolvesStartsPollsAndSummarises) {
  server.queue({200, " " + kLanguages + "\n"});
  server.queue({200, R"( {"result":true,"id":"op-7","extra":1} )"});
  server.queue({200, R"({"resultId":"op-7","status":"finished","processed":120,"errors":0,"skipped":3,)"
                     R"("lastError":"Phrase 4 failed"})"});
  const std::string printed = run(approve(url, "W", "4,5"));

  EXPECT_EQ(ExceptionProcessor::exitCode, 0) << printed;
  EXPECT_EQ(printed, "\nResolving language...\n\nApproving translations for 'de'...\n\n"
                     "Operation started. Waiting for completion...\n\n"
                     "Approve completed: 120 processed, 0 errors, 3 skipped.\n\nLast error: Phrase 4 failed\n");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/cli/v2/phrases/languages");
  EXPECT_EQ(requests[1].method, "PUT");
  EXPECT_EQ(
      requests[1].target,
      "/cli/v2/phrases/approve?type=all:latest&newOnly=false&processApproved=false&deprecated=false&hidden=false");
  EXPECT_EQ(requests[1].body, "");
  EXPECT_EQ(requests[1].header("X-Parlento-Lang"), "5");
  EXPECT_EQ(requests[1].header("X-Parlento-Phrases"), "4,5");
  EXPECT_EQ(requests[1].header("X-Parlento-Branch"), std::nullopt);
  EXPECT_EQ(requests[2].method, "GET");
  EXPECT_EQ(requests[2].target, "/cli/v2/phrases/result/op-7");
  for (const auto &request : requests) {
    EXPECT_EQ(request.header("Authorization"), "bearer W");
  }
}

// Two language lookups: the target cs becomes header 9 and the source en becomes sourceLang=-3.
// The branch header goes on the lookups and the start, but not on the result poll.
TEST_F(BatchOperationTest, translateResolvesTheSourceLanguageToItsIdAndSendsTheBranch) {
  server.queue({200, kLanguages});
  server.queue({200, kLanguages});
  server.queue({200, R"({"result":true,"id":"op-1"})"});
  server.queue({200, R"({"resultId":"op-1","status":"finished","lastError":""})"});
  const std::string printed = run(translate(url, "cs", "en", "feature"));

  EXPECT_EQ(ExceptionProcessor::exitCode, 0) << printed;
  EXPECT_NE(printed.find("\nTranslating phrases for 'cs' with engine 'deepl'...\n\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Using branch `feature`..."), std::string::npos) << printed;
  // An empty last error is still a last error (the printer drops the trailing blank).
  EXPECT_NE(printed.find("Translation completed: 0 processed, 0 errors, 0 skipped.\n\nLast error:\n"),
            std::string::npos)
      << printed;
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[2].target, "/cli/v2/phrases/translate?engine=deepl&review=true&sourceChanged=false"
                                "&existingTranslation=false&sourceLang=-3&deprecated=false&hidden=false");
  EXPECT_EQ(requests[2].header("X-Parlento-Lang"), "9");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(requests[i].header("X-Parlento-Branch"), "feature") << i;
  }
  EXPECT_EQ(requests[3].header("X-Parlento-Branch"), std::nullopt);
}

// A result with no lastError prints no "Last error" line, and the negative processed count is
// shown unchanged.
TEST_F(BatchOperationTest, tmPrintsOnlyTheSummaryWithoutALastError) {
  server.queue({200, kLanguages});
  server.queue({200, R"({"result":true,"id":"op-2"})"});
  server.queue({200, R"({"resultId":"op-2","status":"finished","processed":-1,"errors":2,"skipped":0})"});
  const std::string printed = run(tm(url));
  EXPECT_EQ(ExceptionProcessor::exitCode, 0) << printed;
  EXPECT_EQ(printed, "\nResolving language...\n\nApplying translation memory for 'cs'...\n\n"
                     "Operation started. Waiting for completion...\n\n"
                     "Translation memory completed: -1 processed, 2 errors, 0 skipped.\n\n");
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].target, "/cli/v2/phrases/qavo?review=false&allSources=false&externalOnly=false"
                                "&existingTranslation=false&deprecated=false&hidden=false");
}

TEST_F(BatchOperationTest, failuresStopTheOperationWithTheirExitCode) {
  struct Row {
    std::string name;
    std::vector<LoopbackHttpServer::Reply> replies;
    int exitCode;
    std::string message; // empty: nothing may be printed after the start line
    std::size_t requests;
  };
  const std::string started = R"({"result":true,"id":"op-1"})";
  // The server's message is shown as is. A null message becomes the default text, and an empty
  // message prints nothing after the start line. A start without an id gives 90. Status failures
  // and lookup failures give 60, as does a result whose status is "unknown". Language codes must
  // match exactly, so "DE" does not resolve "de".
  const Row rows[] = {
      {"refused with a message",
       {{200, kLanguages}, {200, R"({"result":false,"message":"Busy now"})"}},
       1,
       "Busy now",
       2},
      {"refused without a message",
       {{200, kLanguages}, {200, R"({"result":false,"message":null})"}},
       1,
       "Approve operation failed.",
       2},
      {"refused with an empty message", {{200, kLanguages}, {200, R"({"result":false,"message":""})"}}, 1, "", 2},
      {"started without id", {{200, kLanguages}, {200, R"({"result":true})"}}, 90, "Error 90 occurred", 2},
      {"malformed start reply", {{200, kLanguages}, {200, R"({"id":"op-1"})"}}, 90, "result", 2},
      {"start refused by status", {{200, kLanguages}, {403, ""}}, 60, "Requested branch cannot be found.", 2},
      {"language lookup fails", {{401, ""}}, 60, "Authorization failed! Check your read and write keys.", 1},
      {"unknown language",
       {{200, "[" + language(1, "DE") + "," + language(2, "fr") + "]"}},
       60,
       "Language 'de' not found in the project. Available languages: DE, fr",
       1},
      {"operation forgotten",
       {{200, kLanguages}, {200, started}, {200, R"({"resultId":"op-1","status":"unknown"})"}},
       60,
       "Operation result not found or expired (id: op-1)",
       3},
      {"polling fails", {{200, kLanguages}, {200, started}, {500, ""}}, 60, "Server error ocurred.", 3},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh server per row, so leftover replies from one row cannot answer the next.
    LoopbackHttpServer local;
    for (const auto &reply : row.replies) {
      local.queue(reply);
    }
    ExceptionProcessor::exitCode = 0;
    // Cleared so each row's output begins with its blank line and matches the fixed prefix.
    wasBlank = false;
    const std::string printed = run(approve(local.url("/cli")));
    EXPECT_EQ(ExceptionProcessor::exitCode, row.exitCode) << printed;
    EXPECT_EQ(local.requests().size(), row.requests);
    EXPECT_EQ(printed.find("completed"), std::string::npos) << printed;
    if (row.message.empty()) {
      EXPECT_EQ(printed, "\nResolving language...\n\nApproving translations for 'de'...\n\n") << printed;
    } else {
      EXPECT_NE(printed.find(row.message), std::string::npos) << printed;
    }
  }
}

TEST_F(BatchOperationTest, aMissingSourceLanguageStopsBeforeTheStart) {
  // Every request gets the language list. Both lookups succeed, but "pt" is missing, so the run
  // stops with 60 before the start request.
  server.setDefault({200, kLanguages});
  const std::string printed = run(translate(url, "de", "pt", ""));
  EXPECT_EQ(ExceptionProcessor::exitCode, 60);
  EXPECT_NE(printed.find("Language 'pt' not found in the project. Available languages: de, en, cs"), std::string::npos)
      << printed;
  EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(BatchOperationTest, aMissingWriteKeySendsNothing) {
  // Without a write key the run ends with 50 before any request, the language lookup included.
  const std::string printed = run(approve(url, std::nullopt));
  EXPECT_EQ(ExceptionProcessor::exitCode, 50);
  EXPECT_NE(printed.find("Please provide writeKey in your configuration file `"), std::string::npos) << printed;
  EXPECT_TRUE(server.requests().empty());
}

} // namespace batch_operation_test
} // namespace cli::commands::impl::batch
