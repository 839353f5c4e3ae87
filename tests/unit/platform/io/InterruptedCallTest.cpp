#include "cli/platform/io/InterruptedCall.hpp"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace cli::platform::io {
namespace interrupted_call_test {

// A call that fails `failures` times with `error`, then answers 7; counts how often it was made.
struct ScriptedCall {
  int failures;
  int error;
  int made = 0;

  ssize_t operator()() {
    if (made++ < failures) {
      errno = error;
      return -1;
    }
    return 7;
  }
};

TEST(InterruptedCall, anInterruptionIsMadeGoodUpToTheBoundAndThenIsTheCallsFailure) {
  struct Row {
    const char *name;
    int failures;
    int error;
    ssize_t answer;
    int made;
  };
  const Row rows[] = {
      {"not interrupted", 0, EINTR, 7, 1},
      {"interrupted a few times", 3, EINTR, 7, 4},
      {"interrupted one time less than the bound", kMostInterruptedCalls - 1, EINTR, 7, kMostInterruptedCalls},
      {"interrupted every time", 1'000'000, EINTR, -1, kMostInterruptedCalls},
      {"another failure is not made again", 1, EIO, -1, 1},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    ScriptedCall call{row.failures, row.error};
    errno = 0;
    EXPECT_EQ(retryInterrupted([&] { return call(); }), row.answer);
    EXPECT_EQ(call.made, row.made);
    if (row.answer < 0) {
      EXPECT_EQ(errno, row.error); // as the last call left it
    }
  }
}

} // namespace interrupted_call_test
} // namespace cli::platform::io
