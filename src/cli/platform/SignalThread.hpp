#pragma once

namespace cli::platform {

/// How the process ends when a signal whose default action would end it arrives: SIGINT, SIGTERM, SIGHUP,
/// SIGQUIT, SIGABRT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGIO, SIGPROF, SIGVTALRM, SIGXCPU, SIGXFSZ, SIGPWR,
/// SIGSTKFLT and the real-time signals. One thread waits for them: it takes the lock under which files are put in place
/// (so a commit in progress finishes), removes the named temporary files still registered and ends the process by the
/// signal's default action; further signals change nothing. The faults a thread causes itself (SIGSEGV, SIGBUS, SIGFPE,
/// SIGILL, SIGTRAP, SIGSYS) keep their default action, abort() still ends the process at once, and a signal the process
/// ignored at start stays ignored.
///
/// SIGPIPE and SIGXFSZ are also what the system sends the one thread whose write met a closed pipe or the file
/// size limit; such a signal would stay pending on that thread, so these two go through a handler that hands
/// them to the waiting thread. The thread whose own write raised it waits there until the process ends, as the
/// default action would have stopped it. A thread that must see such a write fail instead (EPIPE, EFBIG) uses
/// SelfSentSignalsHeld around the write.
class SignalThread {
public:
  /// Blocks the signals in the calling thread and starts the waiting thread, once per process. Threads inherit
  /// the blocked signals, so it runs before any other thread starts.
  static void start();

  /// Which of the two self-sent signals a SelfSentSignalsHeld holds.
  enum class Held {
    ClosedPipeAndSizeLimit,
    /// A closed pipe still ends the process, as it does for what the program prints.
    SizeLimitOnly,
  };

  /// While it lives, SIGPIPE and SIGXFSZ (or SIGXFSZ alone) raised by the calling thread's own writes do not
  /// end the process: the write fails with EPIPE or EFBIG and the signal is dropped. Sent from elsewhere, they
  /// end it as always.
  class SelfSentSignalsHeld {
  public:
    explicit SelfSentSignalsHeld(Held held = Held::ClosedPipeAndSizeLimit);
    ~SelfSentSignalsHeld();
    SelfSentSignalsHeld(const SelfSentSignalsHeld &) = delete;
    SelfSentSignalsHeld &operator=(const SelfSentSignalsHeld &) = delete;

  private:
    // The ones this object blocked: not those that were blocked already.
    bool pipeHeld_ = false;
    bool sizeLimitHeld_ = false;
  };
};

} // namespace cli::platform
