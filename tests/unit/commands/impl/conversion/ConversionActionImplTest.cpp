/*
 * Tests the conversion command against a loopback HTTP server: each run sends a GET with the read
 * key as bearer token, an optional branch header and a colours flag in the query. The printed
 * reply and the exit code left in ExceptionProcessor are checked for plain text, blank and empty
 * replies, an error envelope, a server error and a missing read key.
 */
#include "cli/commands/impl/ConversionActionImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "support/ImplTestFixture.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace cli::commands::impl {
namespace conversion_action_impl_test {

using testing_support::LoopbackHttpServer;

class ConversionActionImplTest : public testing_support::ImplTestFixture {
protected:
  // wasBlank is cleared before each run so every output starts with its leading blank line; the
  // read key defaults to RK and the branch to none.
  std::string run(const std::string &path, std::optional<std::string> readKey = "RK",
                  std::optional<std::string> branch = std::nullopt) {
    wasBlank = false;
    return processed(ConversionActionImpl(server.url("/cli"), "parlento.json", std::nullopt, std::nullopt,
                                          std::move(readKey), path, std::move(branch)));
  }
};

TEST_F(ConversionActionImplTest, asksForColoursAsTheConsoleUsesThem) {
  struct Row {
    bool colors;
    const char *path;
    const char *target;
  };
  const Row rows[] = {
      {true, "/v2/conversions/formats", "/cli/v2/conversions/formats?colors=true"},
      {false, "/v2/conversions/formats", "/cli/v2/conversions/formats?colors=false"},
      {true, "/v2/conversions/formats/po", "/cli/v2/conversions/formats/po?colors=true"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.target);
    // The colors query value is taken from GLOBAL_USE_COLORS when the request is made, and the
    // path given is appended to the /cli base.
    GLOBAL_USE_COLORS = row.colors;
    server.queue({200, "Formats"});
    run(row.path, "RK", "dev");
    const auto request = server.requests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, row.target);
    EXPECT_EQ(request.header("Authorization"), "bearer RK");
    EXPECT_EQ(request.header("X-Parlento-Branch"), "dev");
  }
}

TEST_F(ConversionActionImplTest, printsTheReplyAsOneLineOrTheUnknownTypeError) {
  GLOBAL_USE_COLORS = false;
  struct Row {
    const char *name;
    LoopbackHttpServer::Reply reply;
    int exitCode;
    std::string out;
  };
  // Trailing line breaks are trimmed while leading blanks stay; an empty or whitespace-only reply
  // prints Unknown conversion type. yet exits with 0; an error envelope prints its message and
  // sets exit code 1.
  const Row rows[] = {
      {"text with line breaks", {200, "po: Gettext\n  details\n\n"}, 0, "\nProcessing...\n\npo: Gettext\n  details\n"},
      {"leading blanks kept", {200, "  po"}, 0, "\nProcessing...\n\n  po\n"},
      {"blank reply", {200, " \n\t"}, 0, "\nProcessing...\n\nUnknown conversion type.\n"},
      {"empty reply", {200, ""}, 0, "\nProcessing...\n\nUnknown conversion type.\n"},
      {"error envelope", {200, "$@:||error||Bad type"}, 1, "\nProcessing...\n\nBad type\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    ExceptionProcessor::exitCode = 0;
    server.queue(row.reply);
    EXPECT_EQ(run("/v2/conversions/formats"), row.out);
    EXPECT_EQ(ExceptionProcessor::exitCode, row.exitCode);
  }
  ExceptionProcessor::exitCode = 0;
  // An HTTP 500 with an empty body ends with exit code 60.
  server.queue({500, ""});
  run("/v2/conversions/formats");
  EXPECT_EQ(ExceptionProcessor::exitCode, 60);

  ExceptionProcessor::exitCode = 0;
  const std::size_t sent = server.requests().size();
  // Without a read key the run stops before any request: exit code 50, no Processing... line and
  // no new request at the server.
  const std::string out = run("/v2/conversions/formats", std::nullopt);
  EXPECT_EQ(ExceptionProcessor::exitCode, 50);
  EXPECT_EQ(out.find("Processing..."), std::string::npos) << out;
  EXPECT_EQ(server.requests().size(), sent);
}

} // namespace conversion_action_impl_test
} // namespace cli::commands::impl
