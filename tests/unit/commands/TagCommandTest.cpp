/*
 * Runs the tag command group end to end against a loopback HTTP server that records requests,
 * checking the request method, target, headers and JSON body, the exit code and the printed text.
 * SetUp and TearDown reset the process-wide global options and exit code around a fresh TagCommand
 * under a root command. parse prefixes each line with the group options, then returns the outcome,
 * the combined output and the error text. Usage errors must end the parse with status 1 and leave
 * the request log unchanged.
 */
#include "cli/commands/TagCommand.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/platform/cmdline/Parser.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli::commands {
namespace tag_command_test {
namespace cmdline = platform::cmdline;
using testing_support::LoopbackHttpServer;

// No configuration file exists there, so the keys come from the command line alone.
const std::string kNoDir = "/nonexistent-parlento-tag-test";

// out joins the stream given to the parser with whatever went straight to stdout.
struct Parsed {
  cmdline::Outcome outcome;
  std::string out;
  std::string err;
};

class TagCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobalOptions();
    wasBlank = false;
    ExceptionProcessor::exitCode = 0;
    root.addSubcommand(std::make_unique<TagCommand>());
  }
  void TearDown() override {
    resetGlobalOptions();
    ExceptionProcessor::exitCode = 0;
  }

  // Parses "tag -d <missing dir> -u <server> -w WK <args...>" and runs it.
  Parsed parse(std::vector<std::string> args) {
    // No config file is read from kNoDir, so -u and -w here are the only source of the endpoint
    // and write key.
    args.insert(args.begin(), {"tag", "--no-colors", "-d", kNoDir, "-u", server.url("/cli"), "-w", "WK"});
    const cmdline::Environment environment{
        .getenv = [](const std::string &) { return std::optional<std::string>(); },
        .readFile = [](const std::string &) -> std::string { throw std::runtime_error("no files here"); }};
    std::ostringstream out;
    std::ostringstream err;
    testing::internal::CaptureStdout();
    const auto outcome = cmdline::parseAndRun(root, args, environment, out, err, "");
    const std::string printed = testing::internal::GetCapturedStdout();
    return {outcome, out.str() + printed, err.str()};
  }

  cmdline::Command root{"parlento"};
  LoopbackHttpServer server;
};

// The merge body carries the three tags plus only the options that differ from their defaults.
// Keys follow a fixed order rather than the command line's: "mode" comes first even when --mode is
// given last. Repeated --file values are sent once each in first-seen order, while an empty
// --languages is still sent as "".
TEST_F(TagCommandTest, mergeSendsTheOptionsWithoutTheirDefaults) {
  struct Row {
    std::vector<std::string> options;
    std::string body;
  };
  // Left without its closing brace so each row can append its fields.
  const std::string tags = R"({"sourceTag":"a","targetTag":"b","outputTag":"c")";
  const Row rows[] = {
      {{}, tags + "}"},
      {{"--mode", "update", "--add-keys", "--key", "k"}, tags + R"(,"mode":"update","addKeys":true,"keys":["k"]})"},
      {{"--mode", "missing", "--rename-keys"}, tags + R"(,"renameKeys":true})"},
      {{"--file", "x.json", "--file", "y.json", "--file", "x.json"}, tags + R"(,"files":["x.json","y.json"]})"},
      {{"--languages", "", "--publish-languages", "de,fr", "--key-level-separator", "/"},
       tags + R"(,"keySeparator":"/","languages":"","publishLanguages":"de,fr"})"},
      {{"--no-arrays-checks", "--different-sources", "--remove-keys", "--remove-unlisted-keys", "--no-key-prefix",
        "--update-project", "--update-meta", "--update-languages", "--add-languages", "--remove-unlisted-languages",
        "--remove-missing-languages", "--unpublish-languages", "cs", "--mode", "none"},
       tags + R"(,"mode":"none","noArrayChecks":true,"differentSources":true,"removeKeys":true,)"
              R"("removeUnlistedKeys":true,"noKeyPrefix":true,"updateProject":true,"updateMeta":true,)"
              R"("updateLanguages":true,"addLanguages":true,"removeUnlistedLanguages":true,)"
              R"("removeMissingLanguages":true,"unpublishLanguages":"cs"})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.body);
    std::vector<std::string> args{"merge", "a", "b", "c"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    server.queue({200, "$@:||ok_||Merged."});
    // Counting before the run proves that each row sends exactly one request.
    const std::size_t before = server.requests().size();
    const Parsed parsed = parse(args);
    ASSERT_FALSE(parsed.outcome.ended) << parsed.err;
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), before + 1);
    EXPECT_EQ(requests.back().method, "POST");
    EXPECT_EQ(requests.back().target, "/cli/v2/tags/merge");
    EXPECT_EQ(requests.back().header("Authorization"), "bearer WK");
    EXPECT_EQ(requests.back().body, row.body);
    EXPECT_EQ(ExceptionProcessor::exitCode, 0);
    EXPECT_NE(parsed.out.find("\nProcessing...\n\nMerged.\n"), std::string::npos) << parsed.out;
  }
}

// validateMode accepts the four modes exactly. Other case, padding, an empty value or an unknown
// word stop the parse with status 1, and no request is made.
TEST_F(TagCommandTest, mergeModeMustBeOneOfTheFourExactly) {
  for (const char *mode : {"none", "missing", "update", "overwrite"}) {
    SCOPED_TRACE(mode);
    EXPECT_NO_THROW(TagCommand::MergeCommand::validateMode(mode));
  }
  for (const char *mode : {"Update", "", " update", "all"}) {
    SCOPED_TRACE(mode);
    const Parsed parsed = parse({"merge", "a", "b", "c", "--mode", mode});
    EXPECT_TRUE(parsed.outcome.ended);
    EXPECT_EQ(parsed.outcome.status, 1);
    EXPECT_NE(parsed.err.find("Please provide valid merge mode!"), std::string::npos) << parsed.err;
  }
  EXPECT_TRUE(server.requests().empty());
}

// publish posts to the create path. The first argument always goes in X-Parlento-Tag, and the
// second goes in X-Parlento-Target only for rename and promote.
TEST_F(TagCommandTest, actionsPassTheirArgumentsAndRefuseForeignOptions) {
  struct Row {
    std::vector<std::string> args;
    std::string target;
    std::optional<std::string> second;
  };
  const Row rows[] = {
      {{"publish", "v1"}, "/cli/v2/tags/create", std::nullopt},
      {{"delete", "v1", "--sync"}, "/cli/v2/tags/delete", std::nullopt},
      {{"rename", "v1", "new"}, "/cli/v2/tags/rename", "new"},
      {{"promote", "v1", "new"}, "/cli/v2/tags/promote", "new"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.target);
    ExceptionProcessor::exitCode = 0;
    server.queue({200, "$@:||ok_||done"});
    std::vector<std::string> args = row.args;
    // delete --sync also needs the read key.
    args.insert(args.begin(), {"-r", "RK"});
    const Parsed parsed = parse(args);
    ASSERT_FALSE(parsed.outcome.ended) << parsed.err;
    const auto request = server.requests().back();
    EXPECT_EQ(request.target, row.target);
    EXPECT_EQ(request.header("X-Parlento-Tag"), "v1");
    EXPECT_EQ(request.header("X-Parlento-Target"), row.second);
    EXPECT_EQ(ExceptionProcessor::exitCode, 0) << parsed.out;
  }
  // Counted so the lines below can be shown to send nothing. Each either uses an option its action
  // refuses or has the wrong number of arguments.
  const std::size_t sent = server.requests().size();
  for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{{"rename", "v1", "v2", "--sync"},
                                                                                    {"promote", "v1", "v2", "--sync"},
                                                                                    {"publish", "v1", "-b", "dev"},
                                                                                    {"list", "-b", "dev"},
                                                                                    {"publish"},
                                                                                    {"rename", "v1"},
                                                                                    {"merge", "a", "b"}}) {
    SCOPED_TRACE(args.front() + " " + std::to_string(args.size()));
    const Parsed parsed = parse(args);
    EXPECT_TRUE(parsed.outcome.ended);
    EXPECT_EQ(parsed.outcome.status, 1);
  }
  EXPECT_EQ(server.requests().size(), sent);
}

// Each name is searched for from where the previous one was found, so a name listed out of order
// makes its search fail.
TEST_F(TagCommandTest, groupHelpListsTheSubcommandsInOrder) {
  const Parsed parsed = parse({"--help"});
  EXPECT_TRUE(parsed.outcome.ended);
  std::size_t at = 0;
  for (const char *name : {"publish", "rename", "promote", "merge", "list", "delete"}) {
    SCOPED_TRACE(name);
    const std::size_t found = parsed.out.find(std::string("\n  ") + name + " ", at);
    ASSERT_NE(found, std::string::npos) << parsed.out;
    at = found;
  }
}

} // namespace tag_command_test
} // namespace cli::commands
