/*
 * Tests ParlentoApp::execute and its root command Main through the command-line parser, checking
 * three results: the exit status, what the printers write to standard output, and what the parser
 * writes to the out and err streams it is given. The fixture's execute helper can take a builder.
 * throwing() makes one whose root carries a "boom" subcommand that runs a given function, so a
 * failure escaping a command can be traced to its report. SetUp and TearDown reset wasBlank, the
 * global options and ExceptionProcessor::exitCode, because execute and the parser change them.
 */
#include "cli/ParlentoApp.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/cmdline/Parser.hpp"

#include <cstdlib>

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {
namespace parlento_app_test {

// A subcommand whose run lets a failure escape.
class ThrowingCommand : public platform::cmdline::Command {
public:
  // Registers under the name "boom". run only calls the function it was given, which may throw or,
  // as in the banner test, just record that it ran.
  explicit ThrowingCommand(std::function<void()> fail) : Command("boom"), fail_(std::move(fail)) {}
  void run() override { fail_(); }

private:
  std::function<void()> fail_;
};

// status is what execute returns. The printers write to the real standard output, which the helper
// captures, while the parser writes to separate streams.
struct Result {
  int status;
  std::string stdoutText; // what the printers wrote
  std::string out;        // the parser's help
  std::string err;        // the parser's usage errors
};

class ParlentoAppTest : public ::testing::Test {
protected:
  void SetUp() override { wasBlank = false; }
  // Parsing options such as --proxy and reporting a failure change process-wide globals, so they
  // are restored after every test.
  void TearDown() override {
    resetGlobalOptions();
    ExceptionProcessor::exitCode = 0;
    wasBlank = false;
  }

  // Without a builder, execute uses ParlentoApp's own command tree, which is how the help and
  // usage tests see the real commands.
  static Result execute(const std::vector<std::string> &args,
                        std::function<std::unique_ptr<platform::cmdline::Command>()> build = nullptr) {
    std::ostringstream out;
    std::ostringstream err;
    testing::internal::CaptureStdout();
    const int status = build ? ParlentoApp::execute(args, out, err, build) : ParlentoApp::execute(args, out, err);
    return {status, testing::internal::GetCapturedStdout(), out.str(), err.str()};
  }

  // Returns a builder rather than a command so that each execute call gets a fresh tree. fail is
  // captured by value because the lambda outlives this call.
  static std::function<std::unique_ptr<platform::cmdline::Command>()> throwing(std::function<void()> fail) {
    return [fail] {
      auto root = std::make_unique<ParlentoApp::Main>();
      root->addSubcommand(std::make_unique<ThrowingCommand>(fail));
      return std::unique_ptr<platform::cmdline::Command>(std::move(root));
    };
  }
};

// The status is the code ExceptionProcessor assigns: 90 for a runtime_error or a thrown int, 50
// for configuration. The message is searched for rather than compared whole, because the banner
// comes before it.
TEST_F(ParlentoAppTest, failureEscapingACommandIsReportedWithItsExitCode) {
  struct Row {
    std::string name;
    std::function<void()> fail;
    int status;
    std::string message;
  };
  const Row rows[] = {
      {"runtime error", [] { throw std::runtime_error("broken"); }, 90, "broken"},
      {"configuration", [] { throw exceptions::ConfigException("bad config"); }, 50, "bad config"},
      {"no message", [] { throw exceptions::ConfigException(); }, 50, "Error 50 occurred"},
      {"not an exception", [] { throw 7; }, 90, "Error 90 occurred"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const Result result = execute({"boom"}, throwing(row.fail));
    EXPECT_EQ(result.status, row.status);
    EXPECT_NE(result.stdoutText.find(row.message), std::string::npos) << result.stdoutText;
  }
}

// Compared exactly: the banner lines, an empty line, the information line, an empty line, then the
// error in red and bold escape sequences followed by a reset. Colours stay on because this fixture
// never turns them off.
TEST_F(ParlentoAppTest, bannerPrecedesTheCommandWithOneEmptyLineEachSide) {
  const Result result = execute({"boom"}, throwing([] { throw std::runtime_error("broken"); }));
  EXPECT_EQ(result.stdoutText, "Parlento CLI, v2.0.11\n"
                               "Command-line tool for the Parlento platform.\n"
                               "\n"
                               "Read more information at https://docs.parlento.example/cli\n"
                               "\n"
                               "\x1b[31m\x1b[1mbroken\x1b[0m\n");
}

// The environment variables are set only in the process environment that the banner check reads; the parser is
// given an environment without them, so that it runs the commands instead of printing a completion script.
TEST_F(ParlentoAppTest, bannerIsLeftOutWhenQuietOrCompletionIsSetEvenToNothing) {
  colors(); // decided before the variables are touched, so that later tests keep their colours
  struct Row {
    const char *variable; // nullptr: none set
    bool banner;
  };
  // Each variable is set to an empty string, so its mere presence must be enough to drop the
  // banner.
  const Row rows[] = {{nullptr, true}, {"_PARLENTO_COMPLETE", false}, {"_PARLENTO_QUIET", false}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.variable ? row.variable : "none");
    ASSERT_EQ(std::getenv("_PARLENTO_COMPLETE"), nullptr);
    ASSERT_EQ(std::getenv("_PARLENTO_QUIET"), nullptr);
    if (row.variable) {
      ::setenv(row.variable, "", 1);
    }
    wasBlank = false;
    auto root = std::make_unique<ParlentoApp::Main>();
    bool ran = false;
    root->addSubcommand(std::make_unique<ThrowingCommand>([&ran] { ran = true; }));
    // The parser sees no variables at all, and any attempt to read a file throws, which would make
    // the row fail.
    const platform::cmdline::Environment environment{
        .getenv = [](const std::string &) { return std::optional<std::string>(); },
        .readFile = [](const std::string &) -> std::string { throw std::runtime_error("no files here"); }};
    std::ostringstream out;
    std::ostringstream err;
    testing::internal::CaptureStdout();
    const auto outcome = platform::cmdline::parseAndRun(*root, {"--proxy", "p", "boom"}, environment, out, err, "");
    const std::string printed = testing::internal::GetCapturedStdout();
    if (row.variable) {
      ::unsetenv(row.variable);
    }
    // err is printed on failure to show why the parser stopped instead of running the command.
    EXPECT_FALSE(outcome.ended) << err.str();
    EXPECT_TRUE(ran);
    EXPECT_EQ(GLOBAL_PROXY, "p"); // the root ran, only its banner was left out
    // With the banner it must come first. Without it nothing at all is printed, since the command
    // itself prints nothing.
    EXPECT_EQ(printed.find("Parlento CLI, v2.0.11\n") == 0, row.banner) << printed;
    EXPECT_EQ(printed.empty(), !row.banner) << printed;
  }
}

// Help (no arguments, only a root option, or --help) ends with 0, and an unknown option or command
// ends with 1. In every row standard output stays empty and GLOBAL_PROXY stays empty, which shows
// the root never ran, even with --proxy given.
TEST_F(ParlentoAppTest, helpAndUsageErrorsEndWithTheParserStatusAndNoBanner) {
  struct Row {
    std::vector<std::string> args;
    int status;
  };
  const Row rows[] = {
      {{}, 0}, {{"--proxy", "x"}, 0}, {{"list", "--help"}, 0}, {{"list", "--bogus"}, 1}, {{"nosuch"}, 1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Result result = execute(row.args);
    EXPECT_EQ(result.status, row.status) << result.err;
    EXPECT_EQ(result.stdoutText, "");
    EXPECT_EQ(GLOBAL_PROXY, ""); // the root did not run
  }
}

// Each name is searched for after the previous match, so the order is enforced. The "\n  name "
// shape matches an entry line rather than a word in a description. "dump" must not appear
// anywhere.
TEST_F(ParlentoAppTest, rootHelpListsTheVisibleCommandsInOrder) {
  const Result result = execute({});
  const std::vector<std::string> names = {"upload",     "download", "list",   "languages", "file",      "tag",   "cdn",
                                          "conversion", "ios",      "branch", "batch",     "translate", "schema"};
  std::size_t at = 0;
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    const std::size_t found = result.out.find("\n  " + name + " ", at);
    ASSERT_NE(found, std::string::npos) << result.out;
    at = found + 1;
  }
  EXPECT_EQ(result.out.find("dump"), std::string::npos) << result.out;
}

// TOTAL_QUIET_MODE is set only when an argument is exactly "--csv", even as another option's
// value. "--csv=1", "x--csv" and "--CSV" leave it off. Each row ends in a usage error, so the flag
// is checked without any command running.
TEST_F(ParlentoAppTest, totalQuietModeOnlyForAWholeCsvArgument) {
  struct Row {
    std::vector<std::string> args;
    bool quiet;
  };
  // Every line ends in a usage error, so that nothing runs.
  const Row rows[] = {
      {{"nosuch", "--csv"}, true},
      {{"list", "-r", "--csv", "--bogus"}, true}, // also as the value of another option
      {{"list", "--csv=1", "--bogus"}, false},
      {{"list", "-r", "x--csv", "--bogus"}, false},
      {{"list", "--CSV", "--bogus"}, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Result result = execute(row.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(TOTAL_QUIET_MODE, row.quiet);
  }
}

} // namespace parlento_app_test
} // namespace cli
