#pragma once

#include <cerrno>

namespace cli::platform::io {

/// How many times in a row a call that a signal interrupts is made before the interruption counts as its failure.
/// An interruption is a rare accident that a second try mends; a call interrupted every time ends with EINTR, soon
/// enough that a signal ending the process never waits long for it.
inline constexpr int kMostInterruptedCalls = 100;

/// Makes `call` (a system call that answers a negative number and sets errno when it fails) again while it fails
/// with EINTR, kMostInterruptedCalls times in all at most; returns its last answer, with errno as that call left it.
template <typename Call> auto retryInterrupted(Call &&call) {
  for (int made = 1;; ++made) {
    const auto answer = call();
    if (answer >= 0 || errno != EINTR || made >= kMostInterruptedCalls) {
      return answer;
    }
  }
}

} // namespace cli::platform::io
