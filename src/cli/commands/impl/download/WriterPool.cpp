#include "cli/commands/impl/download/WriterPool.hpp"

#include "cli/platform/io/SafeFileWriter.hpp"
#include "cli/platform/io/TmpFileReader.hpp"

#include <algorithm>
#include <utility>

namespace cli::commands::impl::download {
namespace {

// Past a few threads the disk, not the processor, sets the pace.
constexpr unsigned kMaxThreads = 4;
// Enough queued files to keep every thread busy; each costs only its path.
constexpr std::size_t kMaxQueued = 1024;

} // namespace

WriterPool::WriterPool(unsigned threads) {
  try {
    for (unsigned started = 0; started < threads; ++started) {
      threads_.emplace_back([this] { work(); });
    }
  } catch (...) {
    // Fewer threads than asked for still write everything; none at all writes on the caller's thread.
  }
}

WriterPool::~WriterPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread &thread : threads_) {
    thread.join();
  }
}

unsigned WriterPool::defaultThreads() { return std::clamp(std::thread::hardware_concurrency(), 1U, kMaxThreads); }

void WriterPool::write(const Job &job) {
  platform::io::SafeFileWriter::write(job.path, [&](const platform::io::SafeFileWriter::Append &append) {
    platform::io::TmpFileReader::inflateTo(job.compressed, job.maxSize, [&](platform::ByteView piece) {
      append(std::string_view(reinterpret_cast<const char *>(piece.data()), piece.size()));
    });
  });
}

void WriterPool::submit(std::string path, platform::ByteView compressed, std::uint64_t maxSize) {
  if (threads_.empty()) {
    write(Job{0, std::move(path), compressed, maxSize});
    return;
  }
  std::unique_lock lock(mutex_);
  // A target written twice gets its second content only after the first is in place, as in order.
  progressed_.wait(lock, [&] { return (jobs_.size() < kMaxQueued && !pending_.contains(path)) || failure_; });
  if (failure_) {
    lock.unlock();
    finish();
  }
  ++pending_[path];
  jobs_.push_back(Job{submitted_++, std::move(path), compressed, maxSize});
  lock.unlock();
  queued_.notify_one();
}

void WriterPool::finish() {
  std::unique_lock lock(mutex_);
  progressed_.wait(lock, [&] { return ended_ == submitted_; });
  if (failure_) {
    std::exception_ptr failure = std::exchange(failure_, nullptr);
    // Whatever follows a failure is not written; the pool is done.
    failedSequence_ = 0;
    std::rethrow_exception(failure);
  }
}

void WriterPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) {
      return;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // A file after one that failed is not started: a run written one file after the other would have
    // stopped before it.
    if (job.sequence < failedSequence_) {
      lock.unlock();
      std::exception_ptr failed;
      try {
        write(job);
      } catch (...) {
        failed = std::current_exception();
      }
      lock.lock();
      if (failed && job.sequence < failedSequence_) {
        failedSequence_ = job.sequence;
        failure_ = failed;
      }
    }
    if (auto found = pending_.find(job.path); found != pending_.end() && --found->second == 0) {
      pending_.erase(found);
    }
    ++ended_;
    progressed_.notify_all();
  }
}

} // namespace cli::commands::impl::download
