/*
 * Runs DumpImpl once per table row against a loopback HTTP server. Each row checks the exit code,
 * whether the reply body lands under a fresh temporary working directory, the path it prints and
 * the single request it sends. Every row first resets the global options, the colour flag, the
 * blank-line flag and the exit code, because DumpImpl reads and writes these process-wide values.
 * Each row removes its own directory at the end.
 */
#include "cli/commands/impl/DumpImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "support/LoopbackHttpServer.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace cli::commands::impl {
namespace dump_impl_test {

namespace fs = std::filesystem;
using testing_support::LoopbackHttpServer;

// Reads in binary mode, so the file is compared byte for byte with the reply body and no line
// endings are translated.
std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(DumpImpl, writesTheBodyUnderTheWorkingDirectoryOrNothingOnFailure) {
  struct Row {
    const char *name;
    LoopbackHttpServer::Reply reply;
    const char *branch;
    int exitCode;
    bool written;
  };
  // Both success rows save the reply body unchanged, and the envelope-shaped body is written as it
  // came. A 401 status ends with exit code 60 and a failure envelope ends with 1, and neither of
  // them leaves a file.
  const Row rows[] = {
      {"dump", {200, "{\"x\":\"\xC3\xA9\"}\n"}, "", 0, true},
      {"branch", {200, "$@:||ok_||data"}, "dev", 0, true},
      {"status", {401, ""}, "", 60, false},
      {"error envelope", {200, "$@:||fail||No dump"}, "", 1, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    resetGlobalOptions();
    GLOBAL_USE_COLORS = false;
    wasBlank = false;
    ExceptionProcessor::exitCode = 0;
    // mkdtemp fills in the XXXXXX in place. The fresh directory per row keeps a file from an
    // earlier row from making a failing row look written.
    std::string pattern = (fs::temp_directory_path() / "parlento-dump-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    // The relative target "a/b/dump.json" is resolved against this directory. Since "a/b" does not
    // exist beforehand, the written rows show that DumpImpl creates the intermediate folders.
    GLOBAL_WORKING_DIR = root.string();
    LoopbackHttpServer server;
    server.queue(row.reply);

    testing::internal::CaptureStdout();
    DumpImpl(server.url("/cli"), "parlento.json", "", "", "RK", "a/b/dump.json", row.branch).process();
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(ExceptionProcessor::exitCode, row.exitCode) << printed;
    const fs::path target = root / "a" / "b" / "dump.json";
    EXPECT_EQ(fs::exists(target), row.written);
    if (row.written) {
      EXPECT_EQ(readFile(target), row.reply.body);
      // The message joins the working directory and the relative target with forward slashes.
      EXPECT_NE(printed.find("Phrase dump saved to " + root.string() + "/a/b/dump.json\n"), std::string::npos)
          << printed;
    }
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1U);
    EXPECT_EQ(requests[0].target, "/cli/v2/dump/phrases");
    EXPECT_EQ(requests[0].header("Authorization"), "bearer RK");
    // An empty branch must send no branch header at all, not an empty one.
    EXPECT_EQ(requests[0].header("X-Parlento-Branch"),
              *row.branch ? std::optional<std::string>(row.branch) : std::nullopt);
    fs::remove_all(root);
  }
  // Reset after the loop, so later tests do not inherit the last row's exit code.
  ExceptionProcessor::exitCode = 0;
  resetGlobalOptions();
}

} // namespace dump_impl_test
} // namespace cli::commands::impl
