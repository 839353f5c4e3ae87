#pragma once

#include "cli/platform/Bytes.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace cli::commands::impl::download {

// Writes downloaded files on a few threads while the caller goes on with the next ones, with the outcome of
// writing them one after the other: each file is inflated from its record into the writing thread's own
// buffer (never all at once) and replaced as one step, and the failure reported is the one of the first file
// in order that failed. A file queued after it is not started once the failure is known, but one already
// started may be in place.
//
// The caller must not print between a submit and the next finish: the output of a run that failed would show
// lines that the failure should have stopped.
class WriterPool {
public:
  // threads 0 writes every file at once on the caller's thread.
  explicit WriterPool(unsigned threads);
  WriterPool(const WriterPool &) = delete;
  WriterPool &operator=(const WriterPool &) = delete;
  // Waits for the queued writes; a failure not yet reported is dropped (the caller is already failing).
  ~WriterPool();

  // The number of writer threads the download uses on this machine.
  static unsigned defaultThreads();

  // Queues writing the content of the zlib record `compressed` (at most maxSize bytes) to path. The record's
  // bytes must stay valid until finish. When an earlier write has failed, waits for the writes queued before
  // it and throws its failure.
  void submit(std::string path, platform::ByteView compressed, std::uint64_t maxSize);

  // Waits for every queued write and throws the failure of the first one in order that failed, if any.
  void finish();

private:
  struct Job {
    std::uint64_t sequence;
    std::string path;
    platform::ByteView compressed;
    std::uint64_t maxSize;
  };

  static void write(const Job &job);
  void work();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable progressed_;
  std::deque<Job> jobs_;
  // The targets of the jobs queued or being written, each with its number of jobs.
  std::unordered_map<std::string, unsigned> pending_;
  std::uint64_t submitted_ = 0;
  std::uint64_t ended_ = 0;
  // The first failed job in order, and its failure.
  std::uint64_t failedSequence_ = UINT64_MAX;
  std::exception_ptr failure_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

} // namespace cli::commands::impl::download
