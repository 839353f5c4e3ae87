#include "cli/platform/io/OwnDescriptor.hpp"

#include "cli/platform/Tools.hpp"
#include "cli/platform/io/MpFile.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "support/MessageText.hpp"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace cli::platform::io {
namespace own_descriptor_test {

TEST(OwnDescriptor, theNamesTheSystemGivesTheProcesssDescriptors) {
  struct Row {
    const char *path;
    std::optional<int> descriptor;
  };
  const Row rows[] = {
      {"/dev/stdin", 0},
      {"/dev/stdout", 1},
      {"/dev/stderr", 2},
      {"/dev/fd/0", 0},
      {"/dev/fd/7", 7},
      {"/proc/self/fd/1", 1},
      {"/proc/thread-self/fd/2", 2},
      {"/dev/null", std::nullopt},
      {"/dev/fd", std::nullopt},
      {"/tmp/stdout", std::nullopt},
      {"stdout", std::nullopt},
      {"/dev/fd/x", std::nullopt},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(ownDescriptor(row.path), row.descriptor);
  }
}

// In a child started without standard input: what reading each name of it as a file says, one letter each ("b"
// "Cannot open file <name>." for EBADF, "r" read as an empty file, "?" else), then whether /dev/stdout counts as
// closed ("c") or not ("o").
std::string readingAClosedStandardInput() {
  int said[2];
  EXPECT_EQ(::pipe(said), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(said[0]);
    ::close(STDIN_FILENO);
    openMissingStandardStreams();
    std::string outcome;
    for (const char *name : {"/dev/stdin", "/dev/fd/0", "/proc/self/fd/0"}) {
      try {
        outcome += MpFile(name).readText().empty() ? 'r' : '?';
      } catch (const MpIOException &e) {
        outcome += e.systemError() == EBADF &&
                           testing_support::messageText(e.message()) == "Cannot open file " + std::string(name) + "."
                       ? 'b'
                       : '?';
      } catch (...) {
        outcome += '?';
      }
    }
    outcome += namesStandardStreamClosedAtStart("/dev/stdout") ? 'c' : 'o';
    const bool written = ::write(said[1], outcome.data(), outcome.size()) == 4;
    std::_Exit(written ? 0 : 1);
  }
  ::close(said[1]);
  char outcome[5] = {};
  const ssize_t got = ::read(said[0], outcome, 4);
  ::close(said[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return got == 4 ? std::string(outcome) : std::string();
}

// The /dev/null that stands in a closed standard input keeps later files off its descriptor; read by a name of the
// stream it fails as the closed stream does, never as an empty document.
TEST(OwnDescriptor, aStandardInputClosedAtStartIsABadDescriptorWhenReadAsAFile) {
  EXPECT_EQ(readingAClosedStandardInput(), "bbbo");
}

} // namespace own_descriptor_test
} // namespace cli::platform::io
