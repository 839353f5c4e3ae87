#pragma once

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/platform/cmdline/Parser.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

/// What one command line did: the parser's outcome and what it wrote to its own out and err streams.
struct ParsedLine {
  cli::platform::cmdline::Outcome outcome;
  std::string out;
  std::string err;
};

/// Fixture for the tests of a command group: a root command "parlento" holding one `Group`, a cleared exit code
/// before and after each test, and a runner for command lines under the group.
template <class Group> class CommandGroupFixture : public ::testing::Test {
protected:
  void SetUp() override {
    cli::resetGlobalOptions();
    cli::ExceptionProcessor::exitCode = 0;
    auto owned = std::make_unique<Group>();
    group = owned.get();
    root.addSubcommand(std::move(owned));
  }
  void TearDown() override {
    cli::resetGlobalOptions();
    cli::ExceptionProcessor::exitCode = 0;
  }

  /// Parses "<group> -d <missing dir> <args...>" and runs it. The working directory does not exist and no key
  /// is set in the environment, so an operation stops at its missing key before anything is sent.
  ParsedLine parse(std::vector<std::string> args) {
    args.insert(args.begin(), {group->name(), "-d", "/nonexistent-parlento-" + group->name() + "-test"});
    const cli::platform::cmdline::Environment environment{
        .getenv = [](const std::string &) { return std::optional<std::string>(); },
        .readFile = [](const std::string &) -> std::string { throw std::runtime_error("no files here"); }};
    std::ostringstream out;
    std::ostringstream err;
    testing::internal::CaptureStdout();
    const auto outcome = cli::platform::cmdline::parseAndRun(root, args, environment, out, err, "");
    testing::internal::GetCapturedStdout();
    return {outcome, out.str(), err.str()};
  }

  /// The group's subcommand `name` as `Sub`; throws std::logic_error when there is none.
  template <class Sub> const Sub &sub(const std::string &name) {
    for (const auto &command : group->subcommands()) {
      if (command->name() == name) {
        return dynamic_cast<const Sub &>(*command);
      }
    }
    throw std::logic_error("no subcommand " + name);
  }

  cli::platform::cmdline::Command root{"parlento"};
  Group *group = nullptr;
};

} // namespace testing_support
