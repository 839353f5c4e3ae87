/*
 * Runs the file command group end to end against a loopback HTTP server that records each request.
 * Tests can therefore check both the state left on the rename subcommand and the request it
 * actually sent. SetUp resets the process-wide global options, wasBlank and the exit code, then
 * attaches a fresh FileCommand under a root command; TearDown resets the globals again. parse
 * prefixes every line with the group options and runs it with an environment that has no variables
 * or readable files.
 */
#include "cli/commands/FileCommand.hpp"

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
namespace file_command_test {
namespace cmdline = platform::cmdline;
using testing_support::LoopbackHttpServer;

class FileCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    resetGlobalOptions();
    wasBlank = false;
    ExceptionProcessor::exitCode = 0;
    auto group = std::make_unique<FileCommand>();
    // The raw pointer is taken before ownership moves into root and stays valid as long as root
    // lives.
    file = group.get();
    root.addSubcommand(std::move(group));
  }
  void TearDown() override {
    resetGlobalOptions();
    ExceptionProcessor::exitCode = 0;
  }

  // Parses "file -d <missing dir> -u <server> -w WK <args...>" and runs it; returns whether the parser ended.
  bool parse(std::vector<std::string> args) {
    // The missing -d directory means no config file is found, so the URL and write key come only
    // from this prefix.
    args.insert(args.begin(),
                {"file", "--no-colors", "-d", "/nonexistent-parlento-file-test", "-u", server.url("/cli"), "-w", "WK"});
    const cmdline::Environment environment{
        .getenv = [](const std::string &) { return std::optional<std::string>(); },
        .readFile = [](const std::string &) -> std::string { throw std::runtime_error("no files here"); }};
    std::ostringstream out;
    std::ostringstream err;
    // Stdout is captured only to keep printed output out of the test log; the text is thrown away.
    testing::internal::CaptureStdout();
    const auto outcome = cmdline::parseAndRun(root, args, environment, out, err, "");
    testing::internal::GetCapturedStdout();
    return outcome.ended;
  }
  const FileCommand::RenameCommand &rename() const {
    // Index 1 depends on the list, rename, delete order that subcommandsAreListRenameDelete
    // checks.
    return dynamic_cast<const FileCommand::RenameCommand &>(*file->subcommands().at(1));
  }

  cmdline::Command root{"parlento"};
  FileCommand *file = nullptr;
  LoopbackHttpServer server;
};

// Blank header options are dropped, non-blank ones are sent with their spaces kept, and a repeated
// option keeps its last value.
TEST_F(FileCommandTest, renameSendsOnlyNonBlankOptionsAndThemUntrimmed) {
  struct Row {
    std::vector<std::string> options;
    platform::http::Headers headers;
  };
  const Row rows[] = {
      {{}, {}},
      {{"-p", "  ", "-f", "\t"}, {}},
      {{"-p", " res/x ", "-f", "n.json"}, {{"X-Parlento-Path", " res/x "}, {"X-Parlento-Name", "n.json"}}},
      {{"--file", "only.json"}, {{"X-Parlento-Name", "only.json"}}},
      {{"--path", "a", "--path", "b"}, {{"X-Parlento-Path", "b"}}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.options.size());
    std::vector<std::string> args{"rename", "abc"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    // Each row queues one successful reply so its run ends with exit code 0 and the back of the
    // request log is this row's request.
    server.queue({200, "$@:||ok_||Renamed."});
    ASSERT_FALSE(parse(args));
    EXPECT_EQ(rename().renameHeaders(), row.headers);
    const auto request = server.requests().back();
    EXPECT_EQ(request.target, "/cli/v2/files/rename");
    EXPECT_EQ(request.header("X-Parlento-File-ID"), "abc");
    EXPECT_EQ(ExceptionProcessor::exitCode, 0);
  }
}

TEST_F(FileCommandTest, subcommandsAreListRenameDelete) {
  std::vector<std::string> names;
  for (const auto &command : file->subcommands()) {
    names.push_back(command->name());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"list", "rename", "delete"}));
  // Delete needs exactly one file ID and refuses -b. None of these three lines reaches the server,
  // as the empty request log then shows.
  EXPECT_TRUE(parse({"delete"}));
  EXPECT_TRUE(parse({"delete", "a", "b"}));
  EXPECT_TRUE(parse({"delete", "a", "-b", "dev"}));
  EXPECT_TRUE(server.requests().empty());
  server.queue({200, "$@:||ok_||Deleted."});
  EXPECT_FALSE(parse({"delete", "a"}));
  EXPECT_EQ(server.requests().back().target, "/cli/v2/files/delete");
}

} // namespace file_command_test
} // namespace cli::commands
