#include "cli/commands/impl/download/WriterPool.hpp"

#include <algorithm>
#include <utility>

namespace cli::commands::impl::download {
namespace {

// Past a few threads the disk, not the processor, sets the pace.
constexpr unsigned kMaxThreads = 4;
// Files written ahead of the one to be put in place next: enough to keep every thread busy, few enough that
// their descriptors and disk space stay small.
constexpr std::size_t kWindow = 64;
constexpr std::size_t kJobsPerWake = 8;
// Written ahead and not yet in place: beyond this, only the next file in order is started, so large files do
// not pile up on the disk.
constexpr std::uint64_t kMaxStagedBytes = std::uint64_t{256} << 20;

} // namespace

WriterPool::WriterPool(const TargetGuard &guard, unsigned threads) : guard_(guard) {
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
  stopped_.notify_all();
  for (std::thread &thread : threads_) {
    thread.join();
  }
}

unsigned WriterPool::defaultThreads() { return std::clamp(std::thread::hardware_concurrency(), 1U, kMaxThreads); }

void WriterPool::stage(Job &job) const {
  job.staged = platform::io::SafeFileWriter::stage(job.stagingFolder->get(), job.target, job.produce);
}

void WriterPool::commit(Job &job) const {
  const TargetGuard::Folder folder = guard_.folder(job.target, TargetGuard::FolderUse::Create);
  const std::string::size_type slash = job.target.rfind('/');
  platform::io::SafeFileWriter::commit(
      job.staged, folder->get(), slash == std::string::npos ? job.target : job.target.substr(slash + 1), job.target);
}

void WriterPool::submit(std::string target, platform::io::SafeFileWriter::Producer produce) {
  auto job = std::make_unique<Job>();
  job->target = std::move(target);
  job->produce = std::move(produce);
  // The content is written beside the deepest folder of the target that exists now, on the file system the
  // target will be on; its own folder may only be made when it is put in place.
  job->stagingFolder = guard_.folder(job->target, TargetGuard::FolderUse::Deepest);
  if (threads_.empty()) {
    stage(*job);
    commit(*job);
    return;
  }
  std::unique_lock lock(mutex_);
  if (window_.size() >= kWindow) {
    queued_.notify_all();
    progressed_.wait(lock, [&] { return window_.size() < kWindow || failure_; });
  }
  if (failure_) {
    rethrowFailure(lock);
  }
  waiting_.push_back(job.get());
  window_.push_back(std::move(job));
  // A few jobs per wake-up: waking a thread costs more than writing a small file.
  if (waiting_.size() % kJobsPerWake == 0) {
    queued_.notify_one();
  }
}

void WriterPool::finish() {
  std::unique_lock lock(mutex_);
  queued_.notify_all();
  progressed_.wait(lock, [&] { return window_.empty() || failure_; });
  if (failure_) {
    rethrowFailure(lock);
  }
}

void WriterPool::rethrowFailure(std::unique_lock<std::mutex> &lock) {
  std::exception_ptr failure = std::exchange(failure_, nullptr);
  lock.unlock();
  std::rethrow_exception(failure);
}

// Puts in place the jobs at the front that are ready, on the writer thread that found them ready. After a
// failure nothing later is put in place, and what was written ahead is dropped.
void WriterPool::commitReady(std::unique_lock<std::mutex> &lock) {
  committing_ = true;
  while (!window_.empty() && (window_.front()->state == State::Staged || window_.front()->state == State::Failed)) {
    try {
      commitFront(lock);
    } catch (...) {
      if (!lock.owns_lock()) {
        lock.lock();
      }
      failure_ = std::current_exception();
      paused_ = true;
      waiting_.clear();
      stopped_.wait(lock, [&] { return working_ == 0; });
      window_.clear();
      stagedBytes_ = 0;
      paused_ = false;
    }
    progressed_.notify_one();
  }
  committing_ = false;
}

// The files are put in place here, and only here, one after the other in the order they were submitted, so a
// run with writer threads has exactly the outcome of one that writes each file at once: the same files on
// disk, the same failure. A file is written again here when its writer failed: it then fails (or not) as it
// would have alone, with no later file taking space or making folders before it.
void WriterPool::commitFront(std::unique_lock<std::mutex> &lock) {
  Job &job = *window_.front();
  if (job.state == State::Failed) {
    paused_ = true;
    stopped_.wait(lock, [&] { return working_ == 0; });
    waiting_.clear();
    for (auto later = std::next(window_.begin()); later != window_.end(); ++later) {
      stagedBytes_ -= (*later)->staged.size();
      (*later)->staged = {};
      (*later)->state = State::Queued;
      waiting_.push_back(later->get());
    }
    lock.unlock();
    job.staged = {}; // failed: never counted
    job.stagingFolder = guard_.folder(job.target, TargetGuard::FolderUse::Deepest);
    stage(job);
    lock.lock();
    stagedBytes_ += job.staged.size();
    paused_ = false;
    queued_.notify_all();
  }
  lock.unlock();
  commit(job);
  lock.lock();
  stagedBytes_ -= job.staged.size();
  window_.pop_front();
  if (heldBack_ && stagedBytes_ < kMaxStagedBytes) {
    heldBack_ = false;
    queued_.notify_all();
  }
}

void WriterPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] {
      if (stopping_) {
        return true;
      }
      if (paused_ || waiting_.empty()) {
        return false;
      }
      heldBack_ = stagedBytes_ >= kMaxStagedBytes && waiting_.front() != window_.front().get();
      return !heldBack_;
    });
    if (stopping_) {
      return;
    }
    Job &job = *waiting_.front();
    waiting_.pop_front();
    job.state = State::Working;
    ++working_;
    lock.unlock();
    bool staged = true;
    try {
      stage(job);
    } catch (...) {
      staged = false; // written again, and failing again, when its turn comes
    }
    lock.lock();
    job.state = staged ? State::Staged : State::Failed;
    stagedBytes_ += staged ? job.staged.size() : 0;
    --working_;
    if (paused_ && working_ == 0) {
      stopped_.notify_one();
    }
    if (!committing_ && &job == window_.front().get()) {
      commitReady(lock);
    }
  }
}

} // namespace cli::commands::impl::download
