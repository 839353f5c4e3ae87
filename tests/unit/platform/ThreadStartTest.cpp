/*
 * Tests startThreads, which starts a given number of threads and calls each with its index. When a
 * start fails it runs the stop callback, joins the threads it already started, empties the vector
 * and throws ThreadStartException. FailingStart installs THREAD_START_PROBE so that one chosen
 * start throws, and clears it on destruction.
 */
#include "cli/platform/ThreadStart.hpp"

#include "support/MessageText.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace cli::platform {
namespace thread_start_test {

// Makes the start numbered `failing` (counting from 0) throw what `fail` throws, for the test's lifetime.
class FailingStart {
public:
  // The probe runs once per start and starts_ counts those runs, so with failing 2 the first two
  // starts succeed and the third throws.
  template <typename Fail> FailingStart(unsigned failing, Fail fail) {
    THREAD_START_PROBE = [this, failing, fail] {
      if (starts_++ == failing) {
        fail();
      }
    };
  }
  // Copying is deleted because the probe's lambda captures this, so a copy would leave the probe
  // counting through the object it was copied from.
  FailingStart(const FailingStart &) = delete;
  FailingStart &operator=(const FailingStart &) = delete;
  ~FailingStart() { THREAD_START_PROBE = nullptr; }

private:
  unsigned starts_ = 0;
};

TEST(ThreadStart, startsEveryThreadWithItsIndex) {
  std::vector<std::thread> threads;
  std::atomic<unsigned> sum = 0;
  startThreads(
      threads, 4, [&](unsigned index) { sum += index + 1; }, "Workers");
  ASSERT_EQ(threads.size(), 4U);
  for (std::thread &thread : threads) {
    thread.join();
  }
  // Indices 0 to 3, each plus one, add up to 10. Joining first makes every thread's addition
  // visible before the check.
  EXPECT_EQ(sum, 1U + 2U + 3U + 4U);
}

TEST(ThreadStart, aFailedStartStopsAndJoinsTheStartedThreadsAndSaysWhy) {
  struct Row {
    const char *name;
    void (*fail)();
    const char *message;
  };
  const Row rows[] = {
      {"memory", [] { throw std::bad_alloc(); }, "Workers could not be started: not enough memory."},
      {"system", [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); },
       "Workers could not be started: Resource temporarily unavailable."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::thread> threads;
    std::atomic<bool> stopping = false;
    std::atomic<unsigned> ended = 0;
    bool stopCalled = false;
    // The started threads run until they are told to stop: they end only because the failure stops them.
    const auto body = [&](unsigned) {
      while (!stopping) {
        std::this_thread::yield();
      }
      ++ended;
    };
    try {
      // The object is built inside the try, so its destructor clears the probe before the catch
      // and the later checks run.
      const FailingStart failing(2, row.fail);
      startThreads(threads, 4, body, "Workers", [&] {
        stopCalled = true;
        stopping = true;
      });
      FAIL() << "expected ThreadStartException";
    } catch (const ThreadStartException &error) {
      EXPECT_EQ(testing_support::messageText(error.message()), row.message);
      EXPECT_NE(error.cause(), nullptr);
    }
    EXPECT_TRUE(stopCalled);
    // The body ends only after stopping is set. Two ended threads therefore mean the stop callback
    // reached both threads started before the third start failed, and that they were joined before
    // the exception left startThreads.
    EXPECT_EQ(ended, 2U);
    EXPECT_TRUE(threads.empty());
  }
}

} // namespace thread_start_test
} // namespace cli::platform
