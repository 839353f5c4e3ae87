#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace cli::platform::io {

/// The named temporary files of this process, and the lock under which files are put in place. Whoever ends
/// the process early (the signal thread) takes the lock, so a commit in progress finishes, and removes the files
/// still registered.
class TemporaryFiles {
public:
  /// The lock held while a file is put in place or a named temporary file is made or forgotten.
  static std::unique_lock<std::mutex> lock();

  /// Removes every named temporary file still registered, for the end of the process: the entries keep their
  /// registration, and no file should be named after it. The caller holds lock().
  static void removeAll(const std::unique_lock<std::mutex> &held) noexcept;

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

    /// Creates `name` in `folder` (exclusively, read and write, with `mode` as a plain create applies it: less the
    /// umask, or after the folder's default ACL; for its owner alone unless asked) and registers it, as one step under
    /// lock(), so a signal never misses it. Returns the descriptor, or -1 with errno set. For an entry that holds no
    /// file yet.
    int create(int folder, const std::string &name, mode_t mode = 0600);
    /// Forgets the file (it was renamed); the caller holds lock().
    void release(const std::unique_lock<std::mutex> &held) noexcept;
    const std::string &name() const noexcept { return name_; }
    /// The registry's own descriptor of the folder the file is in, while it is registered (else -1); the caller
    /// holds lock().
    int folder(const std::unique_lock<std::mutex> &held) const noexcept;

  private:
    std::uint64_t id_ = 0;
    std::string name_;
  };
};

} // namespace cli::platform::io
