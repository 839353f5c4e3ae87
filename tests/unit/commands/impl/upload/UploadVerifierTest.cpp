/*
 * Tests the check run before an upload. With the read key, it first posts the planned languages,
 * types and features to `/v2/verify`, then fetches the project description from `/v2/project`. A
 * static case builds the verification headers from output entries. Fixture cases queue replies on
 * a loopback server in the order they are requested and count the requests, proving that a failed
 * first step skips the second. Failures are sorted by exception type, message and cause text.
 */
#include "cli/commands/impl/upload/UploadVerifier.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "support/LoopbackHttpServer.hpp"
#include "support/MessageText.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli::commands::impl::upload {
namespace upload_verifier_test {

using exceptions::ConnectionException;
using exceptions::HttpException;
using exceptions::UploadException;
using models::OutputFile;
using models::UploadFile;
using testing_support::LoopbackHttpServer;

// A minimal project description. The slug that the project option may match is the last segment of
// `projectUrl`, `demo-app`.
const char *const kProject =
    R"({"projectId":"p-42","projectUrl":"/projects/demo-app","baseLangId":1,"baseLang":"en","files":[],)"
    R"("undeclared":true})";

// Builds an entry from only the fields the headers use. The shared file object is a placeholder
// named "x".
OutputFile output(const char *lang, std::optional<std::string> type,
                  std::optional<std::vector<std::string>> features = std::nullopt) {
  UploadFile data;
  data.lang = lang;
  data.type = std::move(type);
  data.features = std::move(features);
  return OutputFile{std::make_shared<const platform::io::MpFile>("x"), data};
}

// Languages and types are joined with `^` in first-seen order, and repeats are dropped. Features
// are merged per type into one header whose name carries the type exactly as written, e.g.
// `X-Parlento-Features-JSON`. Blank features are dropped, but others are kept untrimmed (" x "),
// and a type whose features are all blank gets no header. A missing type joins as an empty string
// (`^json`), a blank branch sends no branch header, and no entries give no headers.
TEST(UploadVerifier, buildsTheVerificationHeadersFromTheEntries) {
  using Headers = platform::http::Headers;
  struct Row {
    const char *name;
    std::string branch;
    std::vector<OutputFile> files;
    Headers expected;
  };
  const std::vector<std::string> ab{"a", "b"};
  const std::vector<std::string> bc{"b", "c"};
  const Row rows[] = {
      {"inherited json",
       "",
       {output("inherited", "json"), output("inherited", "json")},
       {{"X-Parlento-Langs", "inherited"}, {"X-Parlento-Types", "json"}}},
      {"features only of the typed entries that have them",
       "dev",
       {output("en", "json", ab), output("de", "yaml"), output("fr", "json", bc)},
       {{"X-Parlento-Branch", "dev"},
        {"X-Parlento-Langs", "en^de^fr"},
        {"X-Parlento-Types", "json^yaml"},
        {"X-Parlento-Features-json", "a^b^c"}}},
      {"blank features are not sent, others as written",
       " ",
       {output("en", "JSON", std::vector<std::string>{" ", "", " x "}),
        output("en", "po", std::vector<std::string>{""})},
       {{"X-Parlento-Langs", "en"}, {"X-Parlento-Types", "JSON^po"}, {"X-Parlento-Features-JSON", " x "}}},
      {"a missing type counts as empty",
       "",
       {output("en", std::nullopt), output("de", "json")},
       {{"X-Parlento-Langs", "en^de"}, {"X-Parlento-Types", "^json"}}},
      {"no entries", "", {}, {}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(UploadVerifier::verificationHeaders(row.branch, row.files), row.expected);
  }
}

class UploadVerifierTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobalOptions();
    GLOBAL_USE_COLORS = false;
    wasBlank = false;
  }
  void TearDown() override { resetGlobalOptions(); }

  // Verifies one `de`/`json` entry with read key "RK" and no branch. Callers must queue both
  // replies first.
  models::DownloadResponse verify(const std::string &project = "", bool quiet = false) {
    return UploadVerifier(server.url("/cli"), project, quiet).verify("RK", "", {output("de", "json")});
  }

  LoopbackHttpServer server;
};

// The project reply is wrapped in whitespace and still parses, so it is trimmed before JSON
// decoding. The language headers go only with the first request, while the branch header goes with
// both.
TEST_F(UploadVerifierTest, asksBothQuestionsWithTheReadKeyAndReturnsTheProject) {
  server.queue({200, "OK"});
  server.queue({200, std::string("\n ") + kProject + "\n"});
  testing::internal::CaptureStdout();
  const models::DownloadResponse project =
      UploadVerifier(server.url("/cli"), "", false).verify("RK", "main", {output("de", "json")});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nVerifying...\n\n");
  EXPECT_EQ(project.projectId, "p-42");

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/cli/v2/verify");
  EXPECT_EQ(requests[0].header("Authorization"), "bearer RK");
  EXPECT_EQ(requests[0].header("X-Parlento-Langs"), "de");
  EXPECT_EQ(requests[0].header("X-Parlento-Branch"), "main");
  EXPECT_EQ(requests[1].target, "/cli/v2/project");
  EXPECT_EQ(requests[1].header("Authorization"), "bearer RK");
  EXPECT_EQ(requests[1].header("X-Parlento-Branch"), "main");
  EXPECT_EQ(requests[1].header("X-Parlento-Langs"), std::nullopt);
}

// Nothing else is printed on success, so a quiet run leaves stdout empty.
TEST_F(UploadVerifierTest, quietSuppressesOnlyTheProgressLine) {
  server.queue({200, "OK"});
  server.queue({200, kProject});
  testing::internal::CaptureStdout();
  verify("", true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Matching either the project's ID or its slug passes. A blank option (" ") counts as no project
// given.
TEST_F(UploadVerifierTest, projectOptionMatchesTheIdOrTheSlug) {
  for (const char *project : {"p-42", "demo-app", " "}) {
    SCOPED_TRACE(project);
    server.queue({200, "OK"});
    server.queue({200, kProject});
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(verify(project));
    testing::internal::GetCapturedStdout();
  }
}

// `requests` is how many requests the server must have received, which shows whether the project
// fetch was skipped. An empty `message` means the message is not compared.
struct FailureRow {
  const char *name;
  std::vector<LoopbackHttpServer::Reply> replies;
  std::string project;
  const char *type; ///< "connection", "http" or "upload"
  std::string message;
  std::optional<std::string> cause;
  std::size_t requests;
};

// The verification body must be exactly "OK": "OK\n" fails and is echoed after the "failed" line,
// unlike the project reply, which is trimmed. Non-200 statuses on either request are connection
// failures, and an `error` envelope is an HTTP failure with its text. An unreadable or blank
// project and a project that does not match are upload failures with a generic message and a
// specific cause.
TEST_F(UploadVerifierTest, reportsEachFailureWithItsTypeAndText) {
  const FailureRow rows[] = {
      {"verification status", {{401, ""}}, "", "connection", "", std::nullopt, 1},
      {"verification text",
       {{200, "OK\n"}},
       "",
       "connection",
       "Pre-upload verification failed:\nOK\n",
       std::nullopt,
       1},
      {"refused languages",
       {{200, "Unsupported language xx"}},
       "",
       "connection",
       "Pre-upload verification failed:\nUnsupported language xx",
       std::nullopt,
       1},
      {"project status", {{200, "OK"}, {500, ""}}, "", "connection", "", std::nullopt, 2},
      {"project error envelope",
       {{200, "OK"}, {200, "$@:||error||Project is locked"}},
       "",
       "http",
       "Project is locked",
       std::nullopt,
       2},
      {"project not JSON",
       {{200, "OK"}, {200, "<html>"}},
       "",
       "upload",
       "The connection to the Parlento servers has failed.",
       "Validation data downloaded from the Parlento servers are invalid.",
       2},
      {"project without text",
       {{200, "OK"}, {200, "  "}},
       "",
       "upload",
       "The connection to the Parlento servers has failed.",
       "Validation data downloaded from the Parlento servers are invalid.",
       2},
      {"project mismatch",
       {{200, "OK"}, {200, kProject}},
       "other",
       "upload",
       "The connection to the Parlento servers has failed.",
       "Provided write and read keys don't match the given project slug `demo-app` nor ID `p-42`.",
       2},
  };
  for (const FailureRow &row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh server per row keeps queued replies and request counts from leaking between rows.
    LoopbackHttpServer local;
    for (const auto &reply : row.replies) {
      local.queue(reply);
    }
    testing::internal::CaptureStdout();
    std::string type;
    std::optional<std::string> message;
    std::optional<std::string> cause;
    try {
      UploadVerifier(local.url("/cli"), row.project, false).verify("RK", "", {output("de", "json")});
    } catch (const ConnectionException &error) {
      type = "connection";
      message = testing_support::messageText(error.message());
    } catch (const HttpException &error) {
      type = "http";
      message = testing_support::messageText(error.message());
    } catch (const UploadException &error) {
      type = "upload";
      message = testing_support::messageText(error.message());
      cause = testing_support::causeText(error.cause());
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(type, row.type);
    // Status failures carry no fixed text, so their rows leave `message` empty and skip this
    // check.
    if (!row.message.empty()) {
      EXPECT_EQ(message, row.message);
    }
    EXPECT_EQ(cause, row.cause);
    EXPECT_EQ(local.requests().size(), row.requests);
  }
}

} // namespace upload_verifier_test
} // namespace cli::commands::impl::upload
