/*
 * Runs TagActionImpl against a loopback HTTP server that replays queued replies and records
 * requests. It checks the request each tag action sends, what it prints and the exit code left in
 * ExceptionProcessor. The run helper fixes the configuration file name, the write key WK and the
 * tag v1, so each test varies only the path, target, sync flag, read key and branch. Tests that
 * expect a failure capture stderr around the run themselves.
 */
#include "cli/commands/impl/TagActionImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "support/ImplTestFixture.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cli::commands::impl {
namespace tag_action_impl_test {

using testing_support::LoopbackHttpServer;

class TagActionImplTest : public testing_support::ImplTestFixture {
protected:
  /// Runs the action with the keys given on the command line; returns stdout.
  std::string run(const std::string &path, std::optional<std::string> target, bool sync,
                  std::optional<std::string> readKey = "RK", std::optional<std::string> branch = std::nullopt) {
    // Some tests capture stderr around a run themselves, so it is left alone here.
    return processed(TagActionImpl(server.url("/cli"), "parlento.json", std::nullopt, "WK", std::move(readKey), path,
                                   "v1", std::move(target), sync, std::move(branch)),
                     false);
  }
};

TEST_F(TagActionImplTest, sendsOneGetPerActionWithTheTagHeaders) {
  struct Row {
    const char *path;
    std::optional<std::string> target;
    bool sync;
    std::optional<std::string> branch;
    HeaderList headers;
  };
  // A blank branch such as a single space adds no header. When a target is given, its header
  // follows the tag and branch headers.
  const Row rows[] = {
      {"/v2/tags/create", std::nullopt, false, std::nullopt, {{"X-Parlento-Tag", "v1"}}},
      {"/v2/tags/delete", std::nullopt, true, "dev", {{"X-Parlento-Tag", "v1"}, {"X-Parlento-Branch", "dev"}}},
      {"/v2/tags/rename", "v2", false, " ", {{"X-Parlento-Tag", "v1"}, {"X-Parlento-Target", "v2"}}},
      {"/v2/tags/promote",
       "v2",
       false,
       "dev",
       {{"X-Parlento-Tag", "v1"}, {"X-Parlento-Branch", "dev"}, {"X-Parlento-Target", "v2"}}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path);
    const std::size_t before = server.requests().size();
    // Only the text after the first separator of the ok envelope is printed; the exact output
    // check below shows that the trailing part is not.
    server.queue({200, "$@:||ok_||Tag done||second"});
    // Cleared on each pass, so the blank line before Processing... does not depend on the previous
    // pass.
    wasBlank = false;
    const std::string out = run(row.path, row.target, row.sync, "RK", row.branch);
    const auto requests = server.requests();
    // Delete with sync only needs the read key; it sends nothing more.
    ASSERT_EQ(requests.size(), before + 1);
    const auto &request = requests.back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/cli" + std::string(row.path));
    EXPECT_EQ(request.header("Authorization"), "bearer WK");
    EXPECT_EQ(ownHeaders(request), row.headers);
    EXPECT_NE(out.find("\nProcessing...\n\n"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.find("Processing...")), "Processing...\n\nTag done\n") << out;
    EXPECT_EQ(ExceptionProcessor::exitCode, 0);
  }
}

// An error envelope gives exit code 1 with its text printed, and a non-200 status gives 60. A 200
// body that is not an envelope ends with 0 and prints nothing after Processing.... No case prints
// the wait for publishing.
TEST_F(TagActionImplTest, failuresEndTheActionWithTheirExitCode) {
  struct Row {
    const char *name;
    LoopbackHttpServer::Reply reply;
    int exitCode;
    const char *printed;
  };
  const Row rows[] = {
      {"error envelope", {200, "$@:||error||Tag exists"}, 1, "Tag exists"},
      {"status", {404, ""}, 60, ""},
      {"plain text", {200, "just text"}, 0, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Reset so that a code left by the previous pass cannot make this one pass.
    ExceptionProcessor::exitCode = 0;
    server.queue(row.reply);
    testing::internal::CaptureStderr();
    const std::string out = run("/v2/tags/create", std::nullopt, false);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ExceptionProcessor::exitCode, row.exitCode) << out;
    EXPECT_NE(out.find(row.printed), std::string::npos) << out;
    EXPECT_EQ(out.find("Waiting"), std::string::npos) << out;
    if (row.exitCode == 0) {
      EXPECT_EQ(out, "\nProcessing...\n\n");
    }
  }
}

TEST_F(TagActionImplTest, missingKeysFailBeforeAnyRequest) {
  // Without a write key nothing is sent; publish with sync also needs the read key, although its first request
  // uses the write key.
  testing::internal::CaptureStderr();
  // Sync without a read key ends with exit code 50 before Processing... is even printed.
  std::string out = run("/v2/tags/create", std::nullopt, true, std::nullopt);
  EXPECT_EQ(ExceptionProcessor::exitCode, 50) << out;
  EXPECT_EQ(out.find("Processing..."), std::string::npos) << out;

  ExceptionProcessor::exitCode = 0;
  testing::internal::CaptureStdout();
  // Built directly, not through run, so that no write key is passed. The empty request log after
  // it shows that neither this call nor the one above sent anything.
  TagActionImpl(server.url("/cli"), "parlento.json", std::nullopt, std::nullopt, "RK", "/v2/tags/rename", "v1", "v2",
                false, std::nullopt)
      .process();
  out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ExceptionProcessor::exitCode, 50) << out;
  EXPECT_TRUE(server.requests().empty());

  // Publish without sync does not need the read key.
  ExceptionProcessor::exitCode = 0;
  // The same publish without sync succeeds without a read key and sends exactly one request.
  server.queue({200, "$@:||ok_||Published soon"});
  out = run("/v2/tags/create", std::nullopt, false, std::nullopt);
  EXPECT_EQ(ExceptionProcessor::exitCode, 0) << out;
  EXPECT_EQ(server.requests().size(), 1u);
}

// A 500 on the publish request ends with code 60 after that one request, so no waiting follows.
TEST_F(TagActionImplTest, aFailedPublishSkipsTheWaitAndTheConfirmation) {
  server.queue({500, ""});
  testing::internal::CaptureStderr();
  const std::string out = run("/v2/tags/create", std::nullopt, true);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(ExceptionProcessor::exitCode, 60);
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(out.find("Waiting for publishing..."), std::string::npos) << out;
}

// With no branch argument, the branch from the written configuration file is sent.
TEST_F(TagActionImplTest, branchFromTheConfigurationIsSent) {
  writeConfig(R"({"branch":"from-config"})");
  server.queue({200, "$@:||ok_||ok"});
  run("/v2/tags/delete", std::nullopt, false);
  EXPECT_EQ(server.requests().at(0).header("X-Parlento-Branch"), "from-config");
}

} // namespace tag_action_impl_test
} // namespace cli::commands::impl
