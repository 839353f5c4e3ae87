#include "cli/platform/Tools.hpp"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cli::platform {
namespace tools_test {

TEST(PlatformTools, getenvTellsAnEmptyValueFromAnUnsetVariable) {
  const std::string name = "PARLENTO_TOOLS_TEST_VARIABLE";
  ::unsetenv(name.c_str());
  EXPECT_EQ(getenv(name), std::nullopt);
  ::setenv(name.c_str(), "", 1);
  EXPECT_EQ(getenv(name), std::optional<std::string>(""));
  ::setenv(name.c_str(), "ž value", 1);
  EXPECT_EQ(getenv(name), std::optional<std::string>("ž value"));
  ::unsetenv(name.c_str());
}

TEST(PlatformTools, printlnErrWritesTheTextWithoutTrailingWhiteSpaceAndControlCharacters) {
  struct Row {
    std::string text;
    std::string written;
  };
  const Row rows[] = {
      {"", "\n"},
      {"100%s done %d %n", "100%s done %d %n\n"}, // no format interpretation
      {"  kept in front \t\r\n", "  kept in front\n"},
      {"\n\n", "\n"},
      {"reply `\x1b]0;OWNED\x07\x1b[2J`\tend", "reply `\\u001b]0;OWNED\\u0007\\u001b[2J`\tend\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    testing::internal::CaptureStderr();
    printlnErr(row.text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), row.written);
  }
}

// In a child that closed the standard streams marked in `closed` (a bit per descriptor), what each holds after
// openMissingStandardStreams: "n" the null device, remembered as closed and failing as the closed stream does
// where the stream is used (reading standard input, writing the two others: EBADF), "o" the stream it had, "?"
// else.
std::string streamsAfterFillingIn(unsigned closed) {
  int said[2];
  EXPECT_EQ(::pipe(said), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(said[0]);
    struct stat before[3]{};
    for (int fd = 0; fd <= 2; ++fd) {
      ::fstat(fd, &before[fd]);
      if ((closed >> fd & 1U) != 0) {
        ::close(fd);
      }
    }
    openMissingStandardStreams();
    struct stat null {};
    ::stat("/dev/null", &null);
    std::string streams;
    for (int fd = 0; fd <= 2; ++fd) {
      struct stat now {};
      const bool open = ::fstat(fd, &now) == 0;
      char byte = 'x';
      errno = 0;
      const bool isNull = open && S_ISCHR(now.st_mode) && now.st_rdev == null.st_rdev &&
                          (fd == 0 ? ::read(fd, &byte, 1) : ::write(fd, &byte, 1)) == -1 && errno == EBADF;
      const bool same = open && now.st_dev == before[fd].st_dev && now.st_ino == before[fd].st_ino;
      streams += isNull && standardStreamWasClosed(fd) ? 'n' : same && !standardStreamWasClosed(fd) ? 'o' : '?';
    }
    const bool written = ::write(said[1], streams.data(), streams.size()) == 3;
    std::_Exit(written ? 0 : 1);
  }
  ::close(said[1]);
  char streams[4] = {};
  const ssize_t got = ::read(said[0], streams, 3);
  ::close(said[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return got == 3 ? std::string(streams) : std::string();
}

// The null device fills each closed stream, so no later file takes its descriptor, and which ones it filled is
// remembered: the streams the user gave are told from the stand-ins. Used as the stream, it fails as the closed
// one did: a closed output takes nothing, a closed input is no empty one.
TEST(PlatformTools, closedStandardStreamsAreFilledWithTheNullDeviceAndRemembered) {
  struct Row {
    unsigned closed;
    const char *streams;
  };
  const Row rows[] = {{0b000, "ooo"}, {0b010, "ono"}, {0b100, "oon"}, {0b110, "onn"}, {0b111, "nnn"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.closed);
    EXPECT_EQ(streamsAfterFillingIn(row.closed), row.streams);
  }
  EXPECT_FALSE(standardStreamWasClosed(3));
  EXPECT_FALSE(standardStreamWasClosed(-1));
}

} // namespace tools_test
} // namespace cli::platform
