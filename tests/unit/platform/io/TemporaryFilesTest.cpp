#include "cli/platform/io/TemporaryFiles.hpp"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cli::platform::io {
namespace temporary_files_test {
namespace fs = std::filesystem;

// Runs `body` in a child process that has started the signal thread; returns the child's wait status.
template <typename Body> int inChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    TemporaryFiles::start();
    body();
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(TemporaryFiles, signalsEndTheProcessWithTheFirstOneAndRemoveTheNamedFiles) {
  struct Row {
    const char *name;
    std::vector<int> signals;
    // The signals arrive while a file is being put in place: they wait for it. The first is taken before the
    // others are sent (signals pending together are taken lowest number first).
    bool duringCommit;
  };
  const Row rows[] = {
      {"one", {SIGTERM}, false},
      {"nested", {SIGINT, SIGTERM}, true},
      {"repeated", {SIGHUP, SIGHUP, SIGHUP}, true},
      {"mixed", {SIGTERM, SIGINT, SIGHUP}, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    std::string pattern = (fs::temp_directory_path() / "parlento-signals-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const auto started = std::chrono::steady_clock::now();
    const int status = inChild([&] {
      const int folder = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY);
      TemporaryFiles::Entry entry;
      if (entry.create(folder, ".x.parlento-temporary") < 0) {
        std::_Exit(3);
      }
      if (row.duringCommit) {
        auto held = TemporaryFiles::lock();
        for (int signal : row.signals) {
          ::kill(::getpid(), signal);
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // The commit finishes: its file stays.
        if (::close(::openat(folder, "committed", O_CREAT | O_WRONLY, 0600)) != 0) {
          std::_Exit(4);
        }
      } else {
        for (int signal : row.signals) {
          ::kill(::getpid(), signal);
        }
      }
      std::this_thread::sleep_for(std::chrono::seconds(5));
      std::_Exit(5); // the signal did not end the process
    });
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), row.signals.front());
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(pattern)) {
      left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, row.duringCommit ? std::vector<std::string>{"committed"} : std::vector<std::string>{});
    fs::remove_all(pattern);
  }
}

TEST(TemporaryFiles, anEntryRemovesItsFileUnlessReleased) {
  std::string pattern = (fs::temp_directory_path() / "parlento-entries-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const int folder = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY);
  {
    TemporaryFiles::Entry dropped;
    ASSERT_GE(::close(dropped.create(folder, "dropped")), 0);
    TemporaryFiles::Entry kept;
    ASSERT_GE(::close(kept.create(folder, "kept")), 0);
    EXPECT_LT(kept.create(folder, "kept"), 0) << "a name already there is never taken over";
    kept.release(TemporaryFiles::lock());
  }
  EXPECT_FALSE(fs::exists(fs::path(pattern) / "dropped"));
  EXPECT_TRUE(fs::exists(fs::path(pattern) / "kept"));
  ::close(folder);
  fs::remove_all(pattern);
}

} // namespace temporary_files_test
} // namespace cli::platform::io
