#pragma once

#include "cli/commands/impl/download/TargetGuard.hpp"
#include "cli/platform/io/SafeFileWriter.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace cli::commands::impl::download {

// Writes the download's files. Writer threads fill files that nothing can see yet; they are put in place one by
// one, in the order they were submitted, with the folders each needs.
class WriterPool {
public:
  struct Limits {
    // Files submitted and not yet in place, at most (at least 1).
    std::size_t window = 1;
    // Bytes of the files started and not yet in place: a file that would pass it waits until it is the next
    // to be put in place.
    std::uint64_t stagedBytes = 0;
    // Bytes of every file submitted, together.
    std::uint64_t budget = 0;
    // Descriptors the files started and not yet in place may hold together: a file being staged counts as
    // StagedFile::kMostDescriptors, a staged one as what it holds. The next file in order always starts.
    std::size_t descriptors = std::numeric_limits<std::size_t>::max();
  };
  // Thrown by submit for a file that would take the files submitted past the budget; nothing of it is written.
  class OverBudget : public std::length_error {
  public:
    using std::length_error::length_error;
  };

  // threads 0 judges every target and writes and puts in place every file at once. Every target is judged and
  // opened through guard, which must outlive the pool.
  WriterPool(const TargetGuard &guard, unsigned threads, Limits limits);
  WriterPool(const WriterPool &) = delete;
  WriterPool &operator=(const WriterPool &) = delete;
  // Stops the threads; whatever is not in place yet is dropped and leaves nothing behind.
  ~WriterPool();

  // The number of writer threads the download uses on this machine.
  static unsigned defaultThreads();

  // Judges each of targets through guard's check when its turn comes: after every file submitted before it is
  // in place, against the tree a run that writes each file at once sees. A refusal ends the writing as a failed
  // file does. Throws the failure of an earlier file once it is known.
  void check(std::vector<std::string> targets);

  // Queues writing the `size` bytes that `produce` makes to target, which check has judged just before; what
  // produce reads must stay valid until finish. Waits while the window is full.
  // Throws OverBudget, and the failure of an earlier file once it is known: from then on the pool stays failed,
  // every call throws that failure again and nothing more is written.
  void submit(std::string target, std::uint64_t size, platform::io::SafeFileWriter::Producer produce);

  // Judges and puts in place everything queued; throws the failure of the first one in order that failed, if
  // any.
  void finish();

  // A file put in place: its target as submitted, and where it was put, as the folder the write was made in
  // (its device and inode) and the name in it. Two targets put at the same place are one file, however spelt.
  struct Placed {
    std::string target;
    std::string place;
  };
  // Every file put in place so far, in order; the pool forgets them.
  std::vector<Placed> takePlaced();

private:
  struct Job {
    // Empty for an entry that only judges targets.
    std::string target;
    std::uint64_t size = 0;
    platform::io::SafeFileWriter::Producer produce;
    // Targets judged at its turn, before the file is put in place.
    std::vector<std::string> checks;
    // Set once a writer thread is through with it: staged, or failed with `failure`.
    bool done = false;
    platform::io::StagedFile staged;
    std::exception_ptr failure;
    // The descriptors counted for it while it is started and not yet in place.
    std::size_t descriptors = 0;
    // Whether files before it were started and not yet in place when it started: until put in place they held
    // what a run that writes each file at once has already given back (the files they replace, descriptors).
    bool besideEarlierFiles = false;
  };

  void judge(const Job &job) const;
  void stage(Job &job) const;
  // Commit and place return where the file was put; none for a job that only judges targets.
  std::optional<Placed> commit(Job &job) const;
  std::optional<Placed> place(Job &job) const;
  bool startable() const;
  void putFrontInPlace(std::unique_lock<std::mutex> &lock);
  void putReadyInPlace(std::unique_lock<std::mutex> &lock);
  void work();

  const TargetGuard &guard_;
  const Limits limits_;
  std::uint64_t submittedBytes_ = 0;
  std::mutex mutex_;
  // Writer threads wait for a job they may start. The caller waits for room in the window or for the end; the
  // thread putting files in place, for the others to stop while it tries a failed file again.
  std::condition_variable startable_;
  std::condition_variable progressed_;
  // Every job not yet in place, in order; the first `started_` of them were taken by a writer thread.
  std::deque<Job> jobs_;
  std::size_t started_ = 0;
  // Of the first `started_` jobs, those that write a file (not only judge targets).
  std::size_t startedFiles_ = 0;
  std::size_t working_ = 0;
  // The sizes of the jobs started and not yet in place, and the descriptors they hold.
  std::uint64_t reservedBytes_ = 0;
  std::size_t reservedDescriptors_ = 0;
  // Targets to judge before the next file submitted.
  std::vector<std::string> pendingChecks_;
  // A writer thread puts files in place; the others leave it to that one.
  bool placing_ = false;
  // While the front file's failure is handled (tried again alone, or the writing ended), no job starts.
  bool held_ = false;
  bool stopping_ = false;
  std::vector<Placed> placed_;
  // The failure that ended the writing: kept, and thrown again by every later call.
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

} // namespace cli::commands::impl::download
