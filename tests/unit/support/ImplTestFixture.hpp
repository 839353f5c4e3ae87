#pragma once

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

/// Fixture for the tests of an operation that talks to the service: a loopback server, a fresh working
/// directory (removed after a passing test, kept after a failing one for a look), plain console output and a
/// cleared exit code before and after each test.
class ImplTestFixture : public ::testing::Test {
protected:
  using HeaderList = std::vector<std::pair<std::string, std::string>>;

  void SetUp() override {
    cli::resetGlobalOptions();
    cli::GLOBAL_USE_COLORS = false;
    cli::wasBlank = false;
    cli::ExceptionProcessor::exitCode = 0;
    std::string pattern = (std::filesystem::temp_directory_path() / "parlento-impl-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    cli::GLOBAL_WORKING_DIR = root_.string();
  }
  void TearDown() override {
    cli::resetGlobalOptions();
    cli::ExceptionProcessor::exitCode = 0;
    if (!HasFailure()) {
      std::filesystem::remove_all(root_);
    }
  }

  /// Writes the configuration file the operations read from the working directory.
  void writeConfig(const std::string &text) { std::ofstream(root_ / "parlento.json") << text; }

  /// Runs `impl.process()` and returns what it printed to stdout; its stderr is swallowed unless
  /// `swallowStderr` is false (for a caller that captures stderr itself).
  template <class Impl> static std::string processed(Impl &&impl, bool swallowStderr = true) {
    testing::internal::CaptureStdout();
    if (swallowStderr) {
      testing::internal::CaptureStderr();
    }
    impl.process();
    if (swallowStderr) {
      testing::internal::GetCapturedStderr();
    }
    return testing::internal::GetCapturedStdout();
  }

  /// The request's headers of the operation (those after the transport's own two).
  static HeaderList ownHeaders(const LoopbackHttpServer::Request &request) {
    HeaderList own;
    for (const auto &[name, value] : request.headers) {
      if (name.rfind("X-Parlento-", 0) == 0 && name != "X-Parlento-CLI-Version") {
        own.emplace_back(name, value);
      }
    }
    return own;
  }

  LoopbackHttpServer server;
  std::filesystem::path root_;
};

} // namespace testing_support
