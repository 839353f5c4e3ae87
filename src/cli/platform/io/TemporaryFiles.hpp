#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace cli::platform::io {

/// The end of the process on SIGINT, SIGTERM or SIGHUP, and the named temporary files it must not leave behind.
/// Once start() has run, those signals are blocked in every thread and one thread waits for them: it takes the
/// lock under which files are put in place (so a commit in progress finishes), removes the named temporary
/// files still registered and ends the process by the signal's default action. Further signals change nothing.
/// A signal the process ignored at start stays ignored.
class TemporaryFiles {
public:
  /// Blocks the signals in the calling thread and starts the waiting thread, once per process. Threads inherit
  /// the blocked signals, so it runs before any other thread starts.
  static void start();

  /// The lock held while a file is put in place; the signal thread holds it from the signal to the end.
  static std::unique_lock<std::mutex> lock();

  /// A named temporary file of this process: removed by a signal, or by the destructor unless released.
  class Entry {
  public:
    Entry() = default;
    Entry(Entry &&other) noexcept;
    Entry &operator=(Entry &&other) noexcept;
    Entry(const Entry &) = delete;
    Entry &operator=(const Entry &) = delete;
    /// Removes the file unless it was released.
    ~Entry();

    /// Creates `name` in `folder` (exclusively, read and write, 0666 less the umask) and registers it, as one
    /// step under lock(), so a signal never misses it. Returns the descriptor, or -1 with errno set. For an
    /// entry that holds no file yet.
    int create(int folder, const std::string &name);
    /// Forgets the file (it was renamed); the caller holds lock().
    void release(const std::unique_lock<std::mutex> &held) noexcept;
    const std::string &name() const noexcept { return name_; }

  private:
    std::uint64_t id_ = 0;
    std::string name_;
  };
};

} // namespace cli::platform::io
