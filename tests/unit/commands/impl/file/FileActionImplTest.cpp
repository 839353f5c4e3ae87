/*
 * Runs FileActionImpl against a loopback HTTP server and checks what reaches the server and what
 * is printed. Each case queues one reply, runs the action through the fixture's processed helper,
 * then reads the recorded request, the captured output and the static
 * ExceptionProcessor::exitCode. One table covers the headers sent for delete and rename, another
 * covers how envelopes and HTTP statuses map to exit codes. The last case shows that without a
 * write key no request is sent at all.
 */
#include "cli/commands/impl/FileActionImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "support/ImplTestFixture.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace cli::commands::impl {
namespace file_action_impl_test {

using testing_support::LoopbackHttpServer;

class FileActionImplTest : public testing_support::ImplTestFixture {
protected:
  // Every run uses the server's /cli base and the file id "f-1", so the cases differ only in path,
  // extra headers, write key and branch.
  std::string run(const std::string &path, platform::http::Headers extra, std::optional<std::string> writeKey = "WK",
                  std::optional<std::string> branch = std::nullopt) {
    return processed(FileActionImpl(server.url("/cli"), "parlento.json", std::nullopt, std::move(writeKey),
                                    std::nullopt, path, "f-1", std::move(extra), std::move(branch)));
  }
};

TEST_F(FileActionImplTest, sendsTheFileHeadersInOrder) {
  struct Row {
    const char *name;
    const char *path;
    platform::http::Headers extra;
    std::optional<std::string> branch;
    // The expected own headers in the order they are sent; the branch header comes first when a
    // branch is given.
    HeaderList headers;
  };
  const Row rows[] = {
      {"delete", "/v2/files/delete", {}, std::nullopt, {{"X-Parlento-File-ID", "f-1"}}},
      {"rename with branch",
       "/v2/files/rename",
       {{"X-Parlento-Path", "a/b "}, {"X-Parlento-Name", "n.json"}},
       "dev",
       {{"X-Parlento-Branch", "dev"},
        {"X-Parlento-File-ID", "f-1"},
        {"X-Parlento-Path", "a/b "},
        {"X-Parlento-Name", "n.json"}}},
      {"an extra header replaces one of the same name",
       "/v2/files/rename",
       {{"X-Parlento-File-ID", "other"}},
       std::nullopt,
       {{"X-Parlento-File-ID", "other"}}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Each run takes one queued reply, so every row queues its own. The same success reply serves
    // delete too, so the printed text comes from the reply and not from the path.
    server.queue({200, "$@:||ok_||File renamed||x"});
    // Reset so that each row starts the output from the same blank-line state.
    wasBlank = false;
    const std::string out = run(row.path, row.extra, "WK", row.branch);
    // The server keeps requests across rows, so the last one belongs to this row.
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/cli" + std::string(row.path));
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.header("Authorization"), "bearer WK");
    EXPECT_EQ(ownHeaders(request), row.headers);
    // Output before "Processing..." is not compared.
    EXPECT_EQ(out.substr(out.find("Processing...")), "Processing...\n\nFile renamed\n");
    EXPECT_EQ(ExceptionProcessor::exitCode, 0);
  }
}

TEST_F(FileActionImplTest, failuresByKind) {
  struct Row {
    const char *name;
    LoopbackHttpServer::Reply reply;
    int exitCode;
    std::string out;
  };
  const Row rows[] = {
      {"error envelope", {200, "$@:||error||No such file"}, 1, "\nProcessing...\n\nNo such file\n"},
      {"no data fields", {200, "done"}, 0, "\nProcessing...\n\n"},
      {"status", {409, ""}, 60, ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // The exit code is static and survives earlier runs and rows, so it is cleared before each
    // one.
    ExceptionProcessor::exitCode = 0;
    wasBlank = false;
    server.queue(row.reply);
    const std::string out = run("/v2/files/delete", {});
    EXPECT_EQ(ExceptionProcessor::exitCode, row.exitCode) << out;
    // An empty expected output means the output is not compared, as in the status row.
    if (!row.out.empty()) {
      EXPECT_EQ(out, row.out);
    }
  }
  ExceptionProcessor::exitCode = 0;
  // The request count before the run shows that a missing write key stops the action before
  // anything is sent: exit code 50 and no "Processing...".
  const std::size_t sent = server.requests().size();
  const std::string out = run("/v2/files/rename", {}, std::nullopt);
  EXPECT_EQ(ExceptionProcessor::exitCode, 50);
  EXPECT_EQ(out.find("Processing..."), std::string::npos) << out;
  EXPECT_EQ(server.requests().size(), sent);
}

} // namespace file_action_impl_test
} // namespace cli::commands::impl
