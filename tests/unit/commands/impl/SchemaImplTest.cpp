/*
 * Runs SchemaImpl once per table row against a loopback HTTP server and checks the exit code, the
 * start of what it prints and its single GET request. On success it prints the schema as an
 * indented document. A failing status, an error envelope or a reply without the expected shape
 * each print only their message and set their own exit code.
 */
#include "cli/commands/impl/SchemaImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <gtest/gtest.h>

namespace cli::commands::impl {
namespace schema_impl_test {

using testing_support::LoopbackHttpServer;

TEST(SchemaImpl, printsTheDocumentOrReportsTheReplyFailure) {
  struct Row {
    const char *name;
    LoopbackHttpServer::Reply reply;
    int exitCode;
    const char *printedStart;
  };
  // The success reply has whitespace around it and an extra member, and both are tolerated. A 403
  // gives 60, an error envelope gives 1 and prints its own text, and an "enums" array instead of
  // an object gives 30.
  const Row rows[] = {
      {"document",
       {200, R"( {"enums":{"uploadType":["a"]},"other":1} )"},
       0,
       "{\n    \"$schema\": \"http://json-schema.org/draft-07/schema\",\n"},
      {"status", {403, ""}, 60, "\nRequested branch cannot be found.\n"},
      {"error envelope", {200, "$@:||error||Nope"}, 1, "\nNope\n"},
      {"not a schema reply",
       {200, R"({"enums":[]})"},
       30,
       "\nValidation data downloaded from the Parlento servers are invalid.\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    resetGlobalOptions();
    GLOBAL_USE_COLORS = false;
    wasBlank = false;
    ExceptionProcessor::exitCode = 0;
    LoopbackHttpServer server;
    server.queue(row.reply);
    testing::internal::CaptureStdout();
    // Only the URL is passed, so the request carries an empty bearer token and no branch header.
    SchemaImpl(server.url("/cli")).process();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ExceptionProcessor::exitCode, row.exitCode);
    // rfind with position 0 is a starts-with check. Failure messages begin with a blank line
    // because wasBlank was cleared.
    EXPECT_EQ(printed.rfind(row.printedStart, 0), 0U) << printed;
    // The uploadType values show up in the output only on success, so a failing run prints no part
    // of the document.
    EXPECT_EQ(printed.find("\"enum\": [\n                        \"a\"\n") != std::string::npos, row.exitCode == 0);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/cli/v2/schema");
    EXPECT_EQ(requests[0].header("Authorization"), "bearer ");
    EXPECT_EQ(requests[0].header("X-Parlento-Branch"), std::nullopt);
  }
  ExceptionProcessor::exitCode = 0;
  resetGlobalOptions();
}

} // namespace schema_impl_test
} // namespace cli::commands::impl
