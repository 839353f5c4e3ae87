#include "cli/platform/io/TemporaryFiles.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace cli::platform::io {
namespace {

// A slot's path is written only by its thread while the slot is Filling; the handler reads it only after
// taking the slot over from Registered, so the two never touch the path at once.
enum SlotState : int { Free, Filling, Registered, Claimed };

struct Slot {
  std::atomic<bool> owned{false};
  std::atomic<int> state{Free};
  char path[PATH_MAX + 1]{};
};

constexpr std::size_t kSlots = 64;
std::array<Slot, kSlots> slots;
std::atomic<bool> cleanupStarted{false};
std::atomic<bool> cleanupDone{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler needs lock-free atomics");

// The calling thread's slot, taken on first use and given back when the thread ends; -1 when none is free.
class ThreadSlot {
public:
  ThreadSlot() {
    for (std::size_t at = 0; at < kSlots; ++at) {
      bool expected = false;
      if (slots[at].owned.compare_exchange_strong(expected, true)) {
        index_ = static_cast<int>(at);
        return;
      }
    }
  }
  ThreadSlot(const ThreadSlot &) = delete;
  ThreadSlot &operator=(const ThreadSlot &) = delete;
  ~ThreadSlot() {
    if (index_ >= 0) {
      slots[static_cast<std::size_t>(index_)].owned.store(false);
    }
  }
  int index() const noexcept { return index_; }

private:
  int index_ = -1;
};

// Moves a slot of this thread from one state to another. Only the signal handler changes a slot behind its
// thread's back, and then the process is about to end: the thread waits for that end.
void move(Slot &slot, int from, int to) {
  int expected = from;
  while (!slot.state.compare_exchange_strong(expected, to)) {
    ::pause();
    expected = from;
  }
}

extern "C" void removeTemporaryFiles(int signal) {
  const int savedErrno = errno;
  if (!cleanupStarted.exchange(true)) {
    for (Slot &slot : slots) {
      if (slot.state.exchange(Claimed) == Registered) {
        ::unlink(slot.path);
      }
    }
    cleanupDone.store(true);
  } else {
    // Another signal is removing the files on another thread; the process ends once they are gone.
    while (!cleanupDone.load()) {
    }
  }
  errno = savedErrno;
  // SA_RESETHAND gave the signal its default action back, and SA_NODEFER leaves it unblocked: sent again, it
  // ends the process with the status it would have had without this handler.
  ::raise(signal);
}

} // namespace

void TemporaryFiles::installSignalCleanup() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction current {};
      if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
        continue;
      }
      struct sigaction action {};
      action.sa_handler = removeTemporaryFiles;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESETHAND | SA_NODEFER;
      ::sigaction(signal, &action, nullptr);
    }
  });
}

TemporaryFiles::Entry::Entry(const std::string &path) : slot_(-1) {
  thread_local ThreadSlot mine;
  if (mine.index() < 0 || path.size() > PATH_MAX) {
    return;
  }
  Slot &slot = slots[static_cast<std::size_t>(mine.index())];
  move(slot, Free, Filling);
  std::memcpy(slot.path, path.c_str(), path.size() + 1);
  move(slot, Filling, Registered);
  slot_ = mine.index();
}

TemporaryFiles::Entry::~Entry() {
  if (slot_ >= 0) {
    move(slots[static_cast<std::size_t>(slot_)], Registered, Free);
  }
}

} // namespace cli::platform::io
