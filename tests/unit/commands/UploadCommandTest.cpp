/*
 * Checks that running upload leaves the global that disables Content-Length set exactly when
 * --disable-content-length is given or a non-blank --local port is chosen. Each row builds a fresh
 * root with an UploadCommand, parses and runs the line with an environment that has no variables
 * or readable files, and then reads the global. Setting the global before the run shows that the
 * run also clears it, not only sets it.
 */
#include "cli/commands/UploadCommand.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/platform/cmdline/Parser.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli::commands {
namespace upload_command_test {
namespace cmdline = platform::cmdline;

TEST(UploadCommand, contentLengthIsSwitchedOffByItsFlagOrByTheLocalEndpoint) {
  struct Row {
    std::vector<std::string> args;
    bool disabled;
  };
  // A blank --local counts as no port, so together with --test it leaves Content-Length enabled.
  const Row rows[] = {
      {{}, false},
      {{"--disable-content-length"}, true},
      {{"--local", "8080"}, true},
      {{"--local", " ", "--test"}, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    resetGlobalOptions();
    GLOBAL_OPTION_DISABLE_CONTENT_LENGTH = true; // the run sets it either way
    cmdline::Command root("prog");
    root.addSubcommand(std::make_unique<UploadCommand>());
    std::vector<std::string> args = {"upload", "-c", "."}; // an existing entry satisfies the file check
    args.insert(args.end(), row.args.begin(), row.args.end());
    const cmdline::Environment environment{
        .getenv = [](const std::string &) { return std::optional<std::string>(); },
        .readFile = [](const std::string &) -> std::string { throw std::runtime_error("no files here"); }};
    std::ostringstream out;
    std::ostringstream err;
    testing::internal::CaptureStdout();
    const auto outcome = cmdline::parseAndRun(root, args, environment, out, err, "");
    testing::internal::GetCapturedStdout();
    // Each line must get past parsing and usage checks, so any stderr text is shown on failure.
    EXPECT_FALSE(outcome.ended) << err.str();
    EXPECT_EQ(GLOBAL_OPTION_DISABLE_CONTENT_LENGTH, row.disabled);
  }
  // The run changes process-wide state, so it is reset here for later tests.
  resetGlobalOptions();
  ExceptionProcessor::exitCode = 0;
}

} // namespace upload_command_test
} // namespace cli::commands
