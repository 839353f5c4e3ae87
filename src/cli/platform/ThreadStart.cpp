/*
 * Starts a batch of threads at the end of the caller's vector and, if any start fails, undoes only
 * that batch: `stop` is called, the batch's threads are joined and erased, and
 * ThreadStartException is thrown with a reason read from the caught exception.
 */
#include "cli/platform/ThreadStart.hpp"

#include <cstddef>
#include <exception>
#include <new>
#include <system_error>

namespace cli::platform {
namespace {

// Rethrows the stored exception so its type picks the reason text.
std::string startFailureReason(const std::exception_ptr &failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::system_error &error) {
    return error.code().message();
  } catch (const std::bad_alloc &) {
    return "not enough memory";
  } catch (const std::exception &error) {
    return error.what();
  } catch (...) {
    return "unknown failure";
  }
}

} // namespace

void startThreads(std::vector<std::thread> &threads, unsigned count, const std::function<void(unsigned)> &body,
                  const std::string &what, const std::function<void()> &stop) {
  const std::size_t before = threads.size();
  try {
    // With room reserved, each emplace_back below cannot reallocate, so only a thread's own start
    // can fail.
    threads.reserve(before + count);
    for (unsigned index = 0; index < count; ++index) {
      if (THREAD_START_PROBE) {
        THREAD_START_PROBE();
      }
      threads.emplace_back(body, index);
    }
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    // A started thread must be joined before its owner lets go of it, or the process ends at once.
    if (stop) {
      stop();
    }
    // Only threads from `before` on belong to this call; for example, with before=2, a failure on
    // the third start joins and erases entries 2 and 3.
    for (std::size_t at = before; at < threads.size(); ++at) {
      threads[at].join();
    }
    threads.erase(threads.begin() + static_cast<std::ptrdiff_t>(before), threads.end());
    throw ThreadStartException(LineText(what) + " could not be started: " + startFailureReason(failure) + ".", failure);
  }
}

} // namespace cli::platform
