#pragma once

#include "cli/commands/impl/download/TargetGuard.hpp"
#include "cli/platform/io/SafeFileWriter.hpp"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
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
    // Files submitted and not yet in place, at most (at least 1): each holds a descriptor or two meanwhile.
    std::size_t window = 1;
    // Bytes of the files started and not yet in place: a file that would pass it waits until it is the next
    // to be put in place.
    std::uint64_t stagedBytes = 0;
    // Bytes of every file submitted, together.
    std::uint64_t budget = 0;
  };
  // Thrown by submit for a file that would take the files submitted past the budget; nothing of it is written.
  class OverBudget : public std::length_error {
  public:
    using std::length_error::length_error;
  };

  // threads 0 writes and puts in place every file at once. Every target is opened through guard, which must
  // outlive the pool.
  WriterPool(const TargetGuard &guard, unsigned threads, Limits limits);
  WriterPool(const WriterPool &) = delete;
  WriterPool &operator=(const WriterPool &) = delete;
  // Stops the threads; whatever is not in place yet is dropped and leaves nothing behind.
  ~WriterPool();

  // The number of writer threads the download uses on this machine.
  static unsigned defaultThreads();

  // Queues writing the `size` bytes that `produce` makes to target, which guard has checked; what produce reads
  // must stay valid until finish. Waits while the window is full. Throws OverBudget, and the failure of an
  // earlier file once it is known: from then on the pool stays failed, every call throws that failure again
  // and nothing more is written.
  void submit(std::string target, std::uint64_t size, platform::io::SafeFileWriter::Producer produce);

  // Puts every queued file in place; throws the failure of the first one in order that failed, if any.
  void finish();

private:
  struct Job {
    std::string target;
    std::uint64_t size = 0;
    platform::io::SafeFileWriter::Producer produce;
    // Set once a writer thread is through with it: staged, or failed with `failure`.
    bool done = false;
    platform::io::StagedFile staged;
    std::exception_ptr failure;
  };

  void stage(Job &job) const;
  void commit(Job &job) const;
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
  std::size_t working_ = 0;
  // The sizes of the jobs started and not yet in place.
  std::uint64_t reservedBytes_ = 0;
  // A writer thread puts files in place; the others leave it to that one.
  bool placing_ = false;
  // A failed file is tried again, alone: no job starts meanwhile.
  bool held_ = false;
  bool stopping_ = false;
  // The failure that ended the writing: kept, and thrown again by every later call.
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

} // namespace cli::commands::impl::download
