#pragma once

#include "cli/commands/impl/download/TargetGuard.hpp"
#include "cli/platform/io/SafeFileWriter.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cli::commands::impl::download {

// Writes the download's files. Writer threads fill files that nothing can see yet; they are put in place one by
// one, in the order they were submitted, with the folders each needs.
class WriterPool {
public:
  // threads 0 writes and puts in place every file at once on the caller's thread. Every target is opened
  // through guard, which must outlive the pool.
  WriterPool(const TargetGuard &guard, unsigned threads);
  WriterPool(const WriterPool &) = delete;
  WriterPool &operator=(const WriterPool &) = delete;
  // Stops the threads; whatever is not in place yet is dropped and leaves nothing behind.
  ~WriterPool();

  // The number of writer threads the download uses on this machine.
  static unsigned defaultThreads();

  // Queues writing the content that `produce` makes to target, which guard has checked; what produce reads must
  // stay valid until finish. Throws the failure of an earlier file once it is known; from then on nothing more
  // is written.
  void submit(std::string target, platform::io::SafeFileWriter::Producer produce);

  // Puts every queued file in place; throws the failure of the first one in order that failed, if any.
  void finish();

private:
  enum class State { Queued, Working, Staged, Failed };
  struct Job {
    std::string target;
    platform::io::SafeFileWriter::Producer produce;
    TargetGuard::Folder stagingFolder;
    State state = State::Queued;
    platform::io::StagedFile staged;
  };

  void stage(Job &job) const;
  void commit(Job &job) const;
  void commitReady(std::unique_lock<std::mutex> &lock);
  void commitFront(std::unique_lock<std::mutex> &lock);
  void rethrowFailure(std::unique_lock<std::mutex> &lock);
  void work();

  const TargetGuard &guard_;
  std::mutex mutex_;
  // Writer threads wait for jobs (or, putting files in place, for the others to stop); the caller for room.
  std::condition_variable queued_;
  std::condition_variable stopped_;
  std::condition_variable progressed_;
  // Every job not yet in place, in order.
  std::deque<std::unique_ptr<Job>> window_;
  // The jobs no thread has taken yet, in order.
  std::deque<Job *> waiting_;
  unsigned working_ = 0;
  // The size of the files written ahead, and whether a thread waits for it to shrink.
  std::uint64_t stagedBytes_ = 0;
  bool heldBack_ = false;
  bool paused_ = false;
  bool stopping_ = false;
  // A writer thread is putting files in place; the others leave it to that one.
  bool committing_ = false;
  // The failure that ended the writing, until the caller has it.
  std::exception_ptr failure_;
  std::vector<std::thread> threads_;
};

} // namespace cli::commands::impl::download
