#include "cli/platform/SignalThread.hpp"

#include "cli/platform/io/TemporaryFiles.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cli::platform {
namespace signal_thread_test {
namespace fs = std::filesystem;
using io::TemporaryFiles;

// A folder of its own for each case, holding the child's named temporary file.
class SignalThreadTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "parlento-signals-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::vector<std::string> left() const {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir_)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  // Runs `body` in a child that has started the signal thread (after `before`) and made a named temporary file.
  // Once the child says it is ready (sayReady), `parent` runs; then the child's waitForParent returns. Returns
  // the child's wait status.
  int run(const std::function<void()> &body, const std::function<void(pid_t child)> &parent = {},
          const std::function<void()> &before = {}) {
    for (const auto &entry : fs::directory_iterator(dir_)) {
      fs::remove(entry.path()); // a child that ended normally leaves its file
    }
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    int go[2];
    EXPECT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      readyEnd = ready[1];
      goEnd = go[0];
      const rlimit noCore{0, 0}; // SIGQUIT and SIGXFSZ would leave one
      ::setrlimit(RLIMIT_CORE, &noCore);
      startWithDefaultSignals();
      if (before) {
        before();
      }
      SignalThread::start();
      const int folder = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
      TemporaryFiles::Entry entry;
      if (entry.create(folder, ".x.parlento-temporary") < 0) {
        std::_Exit(3);
      }
      body();
      std::_Exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    char said = 0;
    if (::read(ready[0], &said, 1) == 1 && parent) {
      parent(child);
    }
    ::close(go[1]);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }

  // The test binary may have been started with signals ignored or blocked (`nohup`, a script's `cmd &`), which
  // the child inherits and the signal thread keeps as its starter chose. The child starts as from a shell that
  // leaves every signal at its default action, unblocked; `before` sets what a case needs otherwise.
  static void startWithDefaultSignals() {
    struct sigaction initial {};
    initial.sa_handler = SIG_DFL;
    sigemptyset(&initial.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
      if (signal != SIGKILL && signal != SIGSTOP) {
        ::sigaction(signal, &initial, nullptr); // fails only for the numbers the C library keeps for itself
      }
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
  }

  fs::path dir_;
  // The child's ends of the two pipes.
  static inline int readyEnd = -1;
  static inline int goEnd = -1;

  static void sayReady() {
    if (::write(readyEnd, "r", 1) != 1) {
      std::_Exit(4);
    }
  }
  static void waitForParent() {
    char none = 0;
    if (::read(goEnd, &none, 1) != 0) {
      std::_Exit(4);
    }
  }
};

// Waits long enough for any signal to have ended the process; exits 5 if none did.
[[noreturn]] void outlive() {
  std::this_thread::sleep_for(std::chrono::seconds(10));
  std::_Exit(5);
}

TEST_F(SignalThreadTest, signalsFromOutsideEndTheProcessWithTheFirstOneAndRemoveTheNamedFiles) {
  struct Row {
    const char *name;
    std::vector<int> signals;
    // The signals arrive while a file is being put in place: they wait for it. The first is taken before the
    // others are sent.
    bool duringCommit;
  };
  const Row rows[] = {
      {"SIGTERM", {SIGTERM}, false},
      {"SIGQUIT", {SIGQUIT}, false},
      {"SIGPIPE", {SIGPIPE}, false},
      {"SIGUSR1", {SIGUSR1}, false},
      {"SIGXCPU", {SIGXCPU}, false},
      {"real-time", {SIGRTMIN + 1}, false},
      {"nested", {SIGINT, SIGTERM}, true},
      {"repeated", {SIGHUP, SIGHUP, SIGHUP}, true},
      {"mixed", {SIGTERM, SIGINT, SIGHUP}, true},
      {"SIGPIPE then SIGQUIT", {SIGPIPE, SIGQUIT}, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const int status = run(
        [&] {
          if (!row.duringCommit) {
            sayReady();
            outlive();
          }
          auto held = TemporaryFiles::lock();
          sayReady();
          waitForParent();
          // The commit finishes: its file stays.
          if (::close(::openat(::open(dir_.c_str(), O_RDONLY | O_DIRECTORY), "committed", O_CREAT | O_WRONLY, 0600)) !=
              0) {
            std::_Exit(7);
          }
          held.unlock();
          outlive();
        },
        [&](pid_t child) {
          for (int signal : row.signals) {
            ::kill(child, signal);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), row.signals.front());
    EXPECT_EQ(left(), row.duringCommit ? std::vector<std::string>{"committed"} : std::vector<std::string>{});
  }
}

// A write to a closed pipe (standard output piped to a reader that quit) or past the file size limit ends the
// process with the signal the system sends for it, as the default action does, and nothing the writing thread
// would do next happens first; the named files are removed.
TEST_F(SignalThreadTest, aWriteTheSystemSignalsEndsTheProcessAsBeforeWithoutLeavingFiles) {
  struct Row {
    const char *name;
    int signal;
    std::function<int()> writeTarget; // a descriptor the one-byte write fails on
  };
  const Row rows[] = {
      {"closed pipe", SIGPIPE,
       [] {
         int pipeEnds[2];
         if (::pipe(pipeEnds) != 0) {
           std::_Exit(3);
         }
         ::close(pipeEnds[0]);
         return pipeEnds[1];
       }},
      {"file size limit", SIGXFSZ,
       [this] {
         const rlimit limit{0, RLIM_INFINITY};
         if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
           std::_Exit(3);
         }
         return ::open((dir_ / "grown").c_str(), O_WRONLY | O_CREAT, 0600);
       }},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const int status = run([&] {
      if (::write(row.writeTarget(), "x", 1) < 0) {
        std::_Exit(6); // the thread went on after the failed write
      }
      std::_Exit(7);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), row.signal);
    fs::remove(dir_ / "grown");
    EXPECT_EQ(left(), std::vector<std::string>{});
  }
}

// Held, the thread's own write to a closed pipe fails with EPIPE and the process goes on; SIGPIPE sent from outside
// meanwhile still ends it.
TEST_F(SignalThreadTest, heldSelfSentSignalsTurnAClosedPipeIntoAFailedWrite) {
  const int failed = run([] {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
      std::_Exit(3);
    }
    ::close(pipeEnds[0]);
    int error = 0;
    {
      const SignalThread::SelfSentSignalsHeld held;
      error = ::write(pipeEnds[1], "x", 1) < 0 ? errno : 0;
    }
    // Let a signal left pending reach the process.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::_Exit(error == EPIPE ? 0 : 6);
  });
  ASSERT_TRUE(WIFEXITED(failed)) << failed;
  EXPECT_EQ(WEXITSTATUS(failed), 0);

  const int ended = run(
      [] {
        const SignalThread::SelfSentSignalsHeld held;
        sayReady();
        outlive();
      },
      [](pid_t child) { ::kill(child, SIGPIPE); });
  ASSERT_TRUE(WIFSIGNALED(ended)) << ended;
  EXPECT_EQ(WTERMSIG(ended), SIGPIPE);
  EXPECT_EQ(left(), std::vector<std::string>{});
}

TEST_F(SignalThreadTest, signalsIgnoredAtStartStayIgnored) {
  for (int signal : {SIGTERM, SIGPIPE}) {
    SCOPED_TRACE(signal);
    const int status = run(
        [] {
          sayReady();
          waitForParent();
          int pipeEnds[2];
          if (::pipe(pipeEnds) != 0) {
            std::_Exit(3);
          }
          ::close(pipeEnds[0]);
          const bool pipeSignalled = ::write(pipeEnds[1], "x", 1) >= 0 || errno != EPIPE;
          std::_Exit(pipeSignalled ? 6 : 0);
        },
        [signal](pid_t child) { ::kill(child, signal); },
        [signal] {
          std::signal(signal, SIG_IGN);
          if (signal != SIGPIPE) {
            std::signal(SIGPIPE, SIG_IGN); // so the closed pipe shows the write failing
          }
        });
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

} // namespace signal_thread_test
} // namespace cli::platform
