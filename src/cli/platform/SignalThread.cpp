#include "cli/platform/SignalThread.hpp"

#include "cli/platform/io/TemporaryFiles.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace cli::platform {
namespace {

// Whose default action ends the process and that come from outside. The faults a thread causes itself are left
// out: that thread cannot go on, so they end the process at once, as always.
sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2, SIGIO, SIGPROF,
                     SIGVTALRM, SIGXCPU, SIGXFSZ}) {
    sigaddset(&set, signal);
  }
#ifdef SIGPWR
  sigaddset(&set, SIGPWR);
#endif
#ifdef SIGSTKFLT
  sigaddset(&set, SIGSTKFLT);
#endif
  // The C library keeps the ones below SIGRTMIN for itself.
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    sigaddset(&set, signal);
  }
  return set;
}

// Of the signals the system sends the thread whose own write met a closed pipe or the file size limit, those
// asked for.
sigset_t selfSent(bool closedPipe, bool sizeLimit) {
  sigset_t set;
  sigemptyset(&set);
  if (closedPipe) {
    sigaddset(&set, SIGPIPE);
  }
  if (sizeLimit) {
    sigaddset(&set, SIGXFSZ);
  }
  return set;
}

pthread_t waiter; // set before any handler can read it

[[noreturn]] void waitForSignals(sigset_t waited) {
  int received = 0;
  while (::sigwait(&waited, &received) != 0) {
  }
  // Kept to the end: no file is put in place or named after this point.
  std::unique_lock<std::mutex> held = io::TemporaryFiles::lock();
  io::TemporaryFiles::removeAll(held);
  held.release();
  struct sigaction initial {};
  initial.sa_handler = SIG_DFL;
  sigemptyset(&initial.sa_mask);
  ::sigaction(received, &initial, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, received);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(received);
  std::_Exit(128 + received); // not reached: the default action of these signals ends the process
}

// Runs in whichever thread the signal reached; only async-signal-safe calls.
void handOver(int signal, siginfo_t *info, void *) {
  const int saved = errno;
  ::pthread_kill(waiter, signal);
  // Sent by the system for this thread's own write: it goes no further, as under the default action, so
  // nothing it does after the failed write shows before the process ends. It holds no lock the waiting thread
  // needs: files are put in place without writes to pipes.
  if (info->si_code == SI_USER && info->si_pid == ::getpid()) {
    for (;;) {
      ::pause();
    }
  }
  errno = saved;
}

} // namespace

void SignalThread::start() {
  static std::once_flag once;
  std::call_once(once, [] {
    const sigset_t ending = endingSignals();
    sigset_t waited;
    sigemptyset(&waited);
    for (int signal = 1; signal < NSIG; ++signal) {
      struct sigaction current {};
      if (sigismember(&ending, signal) == 1 && ::sigaction(signal, nullptr, &current) == 0 &&
          current.sa_handler != SIG_IGN) {
        sigaddset(&waited, signal);
      }
    }
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &waited, &before);
    // Installed while blocked everywhere: no handler runs before the waiting thread is known.
    sigset_t handed;
    sigemptyset(&handed);
    for (int signal : {SIGPIPE, SIGXFSZ}) {
      struct sigaction forward {};
      forward.sa_sigaction = handOver;
      forward.sa_flags = SA_SIGINFO | SA_RESTART;
      sigfillset(&forward.sa_mask);
      if (sigismember(&waited, signal) == 1 && ::sigaction(signal, &forward, nullptr) == 0) {
        sigaddset(&handed, signal);
      }
    }
    try {
      std::thread thread(waitForSignals, waited);
      waiter = thread.native_handle();
      thread.detach();
    } catch (...) {
      // Without the thread the signals keep their default action.
      struct sigaction initial {};
      initial.sa_handler = SIG_DFL;
      sigemptyset(&initial.sa_mask);
      for (int signal : {SIGPIPE, SIGXFSZ}) {
        if (sigismember(&handed, signal) == 1) {
          ::sigaction(signal, &initial, nullptr);
        }
      }
      ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
      return;
    }
    ::pthread_sigmask(SIG_UNBLOCK, &handed, nullptr);
  });
}

SignalThread::SelfSentSignalsHeld::SelfSentSignalsHeld(Held held) {
  const sigset_t self = selfSent(/*closedPipe=*/held == Held::ClosedPipeAndSizeLimit, /*sizeLimit=*/true);
  sigset_t before;
  if (::pthread_sigmask(SIG_BLOCK, &self, &before) == 0) {
    pipeHeld_ = sigismember(&self, SIGPIPE) == 1 && sigismember(&before, SIGPIPE) != 1;
    sizeLimitHeld_ = sigismember(&before, SIGXFSZ) != 1;
  }
}

SignalThread::SelfSentSignalsHeld::~SelfSentSignalsHeld() {
  if (!pipeHeld_ && !sizeLimitHeld_) {
    return;
  }
  const sigset_t self = selfSent(pipeHeld_, sizeLimitHeld_);
  // What the writes raised is dropped before the signals reach the handler again.
  const struct timespec now {};
  sigset_t pending;
  while (::sigpending(&pending) == 0 && ((pipeHeld_ && sigismember(&pending, SIGPIPE) == 1) ||
                                         (sizeLimitHeld_ && sigismember(&pending, SIGXFSZ) == 1))) {
    if (::sigtimedwait(&self, nullptr, &now) < 0) {
      break;
    }
  }
  ::pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
}

} // namespace cli::platform
