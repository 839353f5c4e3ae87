/*
 * Tests that OutputTarget::store treats a path by what is at it. Regular files and links are
 * replaced by a new regular file, while pipes, character devices and the process's own descriptors
 * are written into. Sockets, folders, bad descriptors and devices that cannot be opened are
 * refused with an MpIOException whose message and cause are compared as text. Each test works in a
 * fresh temporary folder that SetUp makes and TearDown removes. Cases that close standard streams,
 * start the signal thread or change limits run through inChild in a forked process, so the test
 * process itself is left as it was.
 */
#include "cli/platform/io/OutputTarget.hpp"

#include "cli/exceptions/ParlentoException.hpp"
#include "cli/platform/SignalThread.hpp"
#include "cli/platform/Tools.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "support/MessageText.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cli::platform::io {
namespace output_target_test {
namespace fs = std::filesystem;

// Reads in binary mode so that bytes such as \xff\xfe in kContent compare exactly.
std::string readFile(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Loops until read returns 0 or -1, so it only returns once every write end of the descriptor is
// closed; callers must close their own copy first, or this blocks.
std::string readAll(int fd) {
  std::string got;
  char buffer[65536];
  for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;) {
    got.append(buffer, static_cast<std::size_t>(count));
  }
  return got;
}

class OutputTargetTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "parlento-output-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why the writable buffer of the string is
    // passed and only then copied into dir_.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The failure store() threw, as "message | cause", or nothing.
  static std::optional<std::string> failureOf(const std::function<void()> &store) {
    try {
      store();
    } catch (const MpIOException &e) {
      // value_or("") keeps the separator even when there is no cause, so a missing cause still
      // gives "message | " and fails the comparison visibly.
      return std::string(e.what()) + " | " + testing_support::causeText(e.cause()).value_or("");
    }
    return std::nullopt;
  }

  // What `body` returns when run in a child process, and how the child ended.
  struct ChildOutcome {
    int status = 0;
    std::string said;
  };
  static ChildOutcome inChild(const std::function<std::string()> &body) {
    int said[2];
    EXPECT_EQ(::pipe(said), 0);
    const pid_t child = ::fork();
    // Child branch: it closes the unused read end, sends what body returned, and leaves with
    // _Exit, which skips atexit handlers and static destructors, so the forked copy of the test
    // framework reports nothing; a short write makes it exit with 1.
    if (child == 0) {
      ::close(said[0]);
      const std::string text = body();
      const bool written = ::write(said[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
      std::_Exit(written ? 0 : 1);
    }
    ::close(said[1]);
    ChildOutcome outcome;
    // The pipe is drained before waitpid, so a child with more to say than the pipe holds is never
    // left blocked in write while the parent waits.
    outcome.said = readAll(said[0]);
    ::close(said[0]);
    ::waitpid(child, &outcome.status, 0);
    return outcome;
  }

  fs::path dir_;
};

// More than one piece, and a last piece that is not whole.
const std::string kContent = std::string(OutputTarget::kPieceBytes * 2 + 5, 'r') + "\xff\xfe end";

TEST_F(OutputTargetTest, filesAndLinksAreReplacedAsOneStep) {
  const fs::path outside = dir_ / "outside";
  std::ofstream(outside) << "the user's own file";
  struct Row {
    const char *name;
    std::function<void(const fs::path &)> make; // empty: neither the file nor its folders exist
  };
  const Row rows[] = {
      {"absent in missing folders", {}},
      {"regular file", [](const fs::path &at) { std::ofstream(at) << "an older and longer content"; }},
      {"link to a file", [&](const fs::path &at) { fs::create_symlink(outside, at); }},
      {"link to a folder", [&](const fs::path &at) { fs::create_symlink(dir_, at); }},
  };
  int index = 0;
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own numbered folder, so rows never see each other's files; for the first
    // row neither that folder nor "deep" exists, so store has to make them.
    const fs::path target = dir_ / std::to_string(index++) / "deep" / "out.ios";
    if (row.make) {
      fs::create_directories(target.parent_path());
      row.make(target);
    }
    ASSERT_EQ(failureOf([&] { OutputTarget::store(target.string(), kContent); }), std::nullopt);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_EQ(readFile(target), kContent);
  }
  EXPECT_EQ(readFile(outside), "the user's own file");
}

TEST_F(OutputTargetTest, aNamedPipeGetsTheBytesAndStaysAPipe) {
  const fs::path pipe = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string got;
  // Opening a FIFO for reading blocks until a writer opens it, so the reader needs its own thread
  // while store opens the pipe for writing.
  std::thread reader([&] {
    const int fd = ::open(pipe.c_str(), O_RDONLY);
    got = readAll(fd);
    ::close(fd);
  });
  const auto failure = failureOf([&] { OutputTarget::store(pipe.string(), kContent); });
  reader.join();
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(got, kContent);
  // The FIFO must still be a FIFO afterwards: store wrote into it rather than putting a regular
  // file at its name.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
}

TEST_F(OutputTargetTest, aCharacterDeviceIsWrittenIntoNotReplaced) {
  EXPECT_EQ(failureOf([] { OutputTarget::store("/dev/null", kContent); }), std::nullopt);
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/null")));
}

// The process's own descriptors, by every name they have: the bytes go where the descriptor leads, at its
// position, as the process's own output would.
TEST_F(OutputTargetTest, ownDescriptorsAreWrittenIntoAtTheirPosition) {
  // The three prefixes are different names for the same descriptor of this process.
  for (const char *prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
    SCOPED_TRACE(prefix);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string got;
    std::thread reader([&] { got = readAll(ends[0]); });
    const auto failure = failureOf([&] { OutputTarget::store(prefix + std::to_string(ends[1]), kContent); });
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(got, kContent);

    const fs::path file = dir_ / "redirected";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The bytes around "reply" show that store writes at the descriptor's current offset, neither
    // truncating the file nor starting at 0, and leaves the offset after its own bytes.
    ASSERT_EQ(::write(fd, "before|", 7), 7);
    EXPECT_EQ(failureOf([&] { OutputTarget::store(prefix + std::to_string(fd), "reply"); }), std::nullopt);
    ASSERT_EQ(::write(fd, "|after", 6), 6);
    ::close(fd);
    EXPECT_EQ(readFile(file), "before|reply|after");
  }
}

TEST_F(OutputTargetTest, whatCannotTakeTheBytesIsRefusedAndAClosedPipeIsAFailedWrite) {
  const fs::path socketPath = dir_ / "socket";
  // A bound Unix socket has an entry in the file system; opening that entry fails with ENXIO,
  // which is the "No such device or address" cause expected below.
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
  fs::create_directory(dir_ / "folder");
  // A folder opened read only: its /dev/fd name is refused when opening, with EBADF.
  const int readOnly = ::open(socketPath.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  struct Row {
    std::string path;
    std::string failure;
  };
  const Row rows[] = {
      {(dir_ / "folder").string(), "Cannot open file " + (dir_ / "folder").string() + ". | Is a directory"},
      {socketPath.string(), "Cannot open file " + socketPath.string() + ". | No such device or address"},
      {"/dev/fd/" + std::to_string(readOnly),
       "Cannot open file /dev/fd/" + std::to_string(readOnly) + ". | Bad file descriptor"},
      {"/dev/fd/" + std::to_string(ends[1]),
       "Exception occurred while writing file /dev/fd/" + std::to_string(ends[1]) + ". | Broken pipe"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(failureOf([&] { OutputTarget::store(row.path, kContent); }), row.failure);
  }
  // A block device with numbers no driver answers to (made only where allowed): were it opened, the system's
  // reason would be another one.
  const fs::path block = dir_ / "block";
  // mknod of a block device needs privilege, so this part runs only where it succeeds.
  if (::mknod(block.c_str(), S_IFBLK | 0600, makedev(4095, 4095)) == 0) {
    EXPECT_EQ(failureOf([&] { OutputTarget::store(block.string(), kContent); }),
              "Cannot open file " + block.string() + ". | Operation not supported");
    EXPECT_TRUE(fs::is_block_file(fs::symlink_status(block)));
  }
  // After every refusal the socket and the folder are still there as they were: nothing was
  // replaced.
  EXPECT_TRUE(fs::is_socket(fs::symlink_status(socketPath)));
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
  ::close(ends[1]);
  ::close(readOnly);
  ::close(listener);
}

// A standard stream the process began without holds the null device put in its place: content sent there by
// any of its names would be lost without a word, so it is refused. The streams the process was given are not.
TEST_F(OutputTargetTest, aStandardStreamClosedAtStartIsRefusedByEveryName) {
  const fs::path errors = dir_ / "errors";
  const ChildOutcome outcome = inChild([&] {
    // In the child, standard error goes to a file and standard output is closed;
    // openMissingStandardStreams then fills descriptor 1, so every name of it must be refused,
    // while /dev/stderr, which the child was given, is written.
    const int file = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    ::close(STDOUT_FILENO);
    openMissingStandardStreams();
    std::string said;
    for (const char *path : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "/dev/stderr"}) {
      said +=
          std::string(path) + ": " + failureOf([&] { OutputTarget::store(path, "reply"); }).value_or("stored") + "\n";
    }
    return said;
  });
  ASSERT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << outcome.status;
  EXPECT_EQ(outcome.said, "/dev/stdout: Cannot open file /dev/stdout. | Bad file descriptor\n"
                          "/dev/fd/1: Cannot open file /dev/fd/1. | Bad file descriptor\n"
                          "/proc/self/fd/1: Cannot open file /proc/self/fd/1. | Bad file descriptor\n"
                          "/dev/stderr: stored\n");
  // The file holding "reply" shows the content really reached the redirected standard error.
  EXPECT_EQ(readFile(errors), "reply");
}

// Content written into the process's own standard output or error ends the process by SIGPIPE when the reader is
// gone, as anything it prints there; a pipe given under another descriptor fails the write, and the file size
// limit fails it at a standard stream too.
TEST_F(OutputTargetTest, aClosedPipeAtAStandardStreamEndsTheProcessAsPrintingDoes) {
  const fs::path grown = dir_ / "grown";
  struct Row {
    const char *name;
    std::function<std::string()> store; // in a child whose signal thread runs
    int signal;                         // 0: the child goes on and says what store() threw
    std::string said;
  };
  // Makes a pipe with no reader; with at >= 0 its write end is put at that standard descriptor and
  // stored into by the name given, with -1 it is stored into by its own /dev/fd name. _Exit(3) on
  // a failed pipe makes the row fail on the status checks.
  const auto intoClosedPipe = [](int at, const std::string &path) {
    int ends[2];
    if (::pipe(ends) != 0) {
      std::_Exit(3);
    }
    ::close(ends[0]);
    if (at >= 0) {
      ::dup2(ends[1], at);
    }
    const std::string named = path.empty() ? "/dev/fd/" + std::to_string(ends[1]) : path;
    return failureOf([&] { OutputTarget::store(named, kContent); }).value_or("stored");
  };
  const Row rows[] = {
      {"standard output", [&] { return intoClosedPipe(STDOUT_FILENO, "/dev/stdout"); }, SIGPIPE, ""},
      {"standard output by number", [&] { return intoClosedPipe(STDOUT_FILENO, "/proc/self/fd/1"); }, SIGPIPE, ""},
      {"standard error", [&] { return intoClosedPipe(STDERR_FILENO, "/dev/fd/2"); }, SIGPIPE, ""},
      {"another descriptor", [&] { return intoClosedPipe(-1, ""); }, 0, "Broken pipe"},
      {"standard output at the file size limit",
       [&] {
         // Standard output is pointed at a regular file with a soft file size limit of 1000 bytes
         // and no hard limit, so the failure comes from writing, not from a closed reader.
         const int file = ::open(grown.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
         ::dup2(file, STDOUT_FILENO);
         const rlimit limit{1000, RLIM_INFINITY};
         if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
           std::_Exit(3);
         }
         return failureOf([] { OutputTarget::store("/dev/stdout", kContent); }).value_or("stored");
       },
       0, "Exception occurred while writing file /dev/stdout. | File too large"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const ChildOutcome outcome = inChild([&] {
      // Each child starts the signal thread before storing, as the row field requires.
      SignalThread::start();
      return row.store();
    });
    // Signal rows must end by exactly that signal; the others must exit with 0 and their output
    // must contain the expected text, which is searched for because the output also holds the
    // message before the cause.
    if (row.signal != 0) {
      ASSERT_TRUE(WIFSIGNALED(outcome.status)) << outcome.status << " " << outcome.said;
      EXPECT_EQ(WTERMSIG(outcome.status), row.signal);
    } else {
      ASSERT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << outcome.status;
      EXPECT_NE(outcome.said.find(row.said), std::string::npos) << outcome.said;
    }
  }
}

} // namespace output_target_test
} // namespace cli::platform::io
