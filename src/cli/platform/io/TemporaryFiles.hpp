#pragma once

#include <string>

namespace cli::platform::io {

/// Temporary files that must not outlive an interrupted run. SIGINT, SIGTERM or SIGHUP (once
/// installSignalCleanup has run) removes every temporary file registered here by any thread, then ends the
/// process with the signal's usual status. A signal the process ignores stays ignored, and a signal that
/// already has a handler keeps it.
///
/// The handler only reads memory prepared beforehand and calls unlink: each thread owns one slot of a fixed
/// table, with room for a whole path, filled before its file is created.
class TemporaryFiles {
public:
  /// Installs the handlers, once per process; later calls do nothing.
  static void installSignalCleanup();

  /// Registers one temporary file of the calling thread for as long as it lives. A thread holds at most one
  /// at a time. A path longer than the system's limit, or a thread beyond the table's room, is not covered.
  class Entry {
  public:
    /// Registers `path` before the file is created: a signal from now on removes whatever is at that path, so
    /// it must be a name that only this process uses.
    explicit Entry(const std::string &path);
    Entry(const Entry &) = delete;
    Entry &operator=(const Entry &) = delete;
    /// Forgets the path (the file was renamed or removed).
    ~Entry();

  private:
    int slot_;
  };
};

} // namespace cli::platform::io
