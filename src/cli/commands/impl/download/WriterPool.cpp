#include "cli/commands/impl/download/WriterPool.hpp"

#include "cli/platform/io/MpIOException.hpp"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

namespace cli::commands::impl::download {
namespace {

// Past a few threads the disk, not the processor, sets the pace.
constexpr unsigned kMaxThreads = 4;
constexpr std::size_t kJobsPerWake = 8;

} // namespace

WriterPool::WriterPool(const TargetGuard &guard, unsigned threads, Limits limits)
    : guard_(guard), limits_{std::max<std::size_t>(limits.window, 1), limits.stagedBytes, limits.budget,
                             limits.descriptors} {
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
  startable_.notify_all();
  for (std::thread &thread : threads_) {
    thread.join();
  }
}

unsigned WriterPool::defaultThreads() { return std::clamp(std::thread::hardware_concurrency(), 1U, kMaxThreads); }

void WriterPool::judge(const Job &job) const {
  for (const std::string &target : job.checks) {
    guard_.check(target);
  }
}

void WriterPool::stage(Job &job) const {
  // The content is written beside the deepest folder of the target that exists now, on the file system the
  // target will be on; its own folder may only be made when it is put in place. Opened only now, when the job
  // starts, so the descriptors held stay within the window.
  const TargetGuard::Folder folder = guard_.folder(job.target, TargetGuard::FolderUse::Deepest);
  job.staged = platform::io::SafeFileWriter::stage(folder->get(), job.target, job.produce);
}

std::optional<WriterPool::Placed> WriterPool::commit(Job &job) const {
  const TargetGuard::Folder folder = guard_.folder(job.target, TargetGuard::FolderUse::Create);
  const std::string::size_type slash = job.target.rfind('/');
  std::string name = slash == std::string::npos ? job.target : job.target.substr(slash + 1);
  platform::io::SafeFileWriter::commit(std::move(job.staged), folder->get(), name, job.target);
  // Where the file went is what the write itself used: the folder as it was when the guard opened it.
  const std::optional<HeldFolders::Identity> identity = HeldFolders::identityOf(folder);
  if (!identity) {
    return std::nullopt;
  }
  return Placed{job.target,
                std::to_string(identity->device) + ":" + std::to_string(identity->inode) + "/" + std::move(name)};
}

// What a run that writes each file at once does for one job, in its order.
std::optional<WriterPool::Placed> WriterPool::place(Job &job) const {
  judge(job);
  if (!job.produce) {
    return std::nullopt;
  }
  stage(job);
  return commit(job);
}

std::vector<WriterPool::Placed> WriterPool::takePlaced() {
  const std::lock_guard lock(mutex_);
  return std::exchange(placed_, {});
}

void WriterPool::check(std::vector<std::string> targets) {
  std::unique_lock lock(mutex_);
  if (failure_) {
    std::rethrow_exception(failure_);
  }
  if (threads_.empty()) {
    try {
      for (const std::string &target : targets) {
        guard_.check(target);
      }
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
    return;
  }
  // Nothing is put in place between the checks that wait for the same file: one answer serves a target named
  // twice.
  for (std::string &target : targets) {
    if (std::find(pendingChecks_.begin(), pendingChecks_.end(), target) == pendingChecks_.end()) {
      pendingChecks_.push_back(std::move(target));
    }
  }
}

void WriterPool::submit(std::string target, std::uint64_t size, platform::io::SafeFileWriter::Producer produce) {
  std::unique_lock lock(mutex_);
  if (failure_) {
    std::rethrow_exception(failure_);
  }
  if (size > limits_.budget - submittedBytes_) {
    throw OverBudget("the files would pass the budget of bytes");
  }
  submittedBytes_ += size;
  Job job{std::move(target), size, std::move(produce), std::move(pendingChecks_), false, {}, nullptr, 0, false};
  pendingChecks_.clear();
  if (threads_.empty()) {
    try {
      if (std::optional<Placed> where = place(job)) {
        placed_.push_back(std::move(*where));
      }
    } catch (...) {
      failure_ = std::current_exception();
      throw;
    }
    return;
  }
  if (jobs_.size() >= limits_.window) {
    startable_.notify_all();
    progressed_.wait(lock, [&] { return jobs_.size() < limits_.window || failure_; });
  }
  if (failure_) {
    std::rethrow_exception(failure_);
  }
  jobs_.push_back(std::move(job));
  // A few jobs per wake-up: waking a thread costs more than writing a small file.
  if ((jobs_.size() - started_) % kJobsPerWake == 0) {
    startable_.notify_one();
  }
}

void WriterPool::finish() {
  std::unique_lock lock(mutex_);
  if (!pendingChecks_.empty() && !failure_) {
    // Targets judged after the last file submitted: an entry of their own, in order.
    jobs_.push_back(Job{{}, 0, {}, std::move(pendingChecks_), false, {}, nullptr, 0, false});
    pendingChecks_.clear();
  }
  startable_.notify_all();
  progressed_.wait(lock, [&] { return jobs_.empty() || failure_; });
  if (failure_) {
    std::rethrow_exception(failure_);
  }
}

// Run by the writer thread that wrote the next file in order, unless another one is at it: handing the files
// to a thread of their own would cost a wake-up for each.
void WriterPool::putReadyInPlace(std::unique_lock<std::mutex> &lock) {
  placing_ = true;
  while (!stopping_ && !jobs_.empty() && jobs_.front().done) {
    putFrontInPlace(lock);
    // The caller waits for the window to be half empty, so it is woken once for many files.
    if (jobs_.size() <= limits_.window / 2 || failure_) {
      progressed_.notify_one();
    }
  }
  placing_ = false;
}

namespace {

// Failures that files written ahead can cause, by taking space, quota or descriptors that the file would have
// found free had it been written alone.
bool lackedWhatFilesAheadHold(const std::exception_ptr &failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const platform::io::MpIOException &error) {
    const int cause = error.systemError();
    return cause == ENOSPC || cause == EDQUOT || cause == EMFILE || cause == ENFILE;
  } catch (...) {
    return false;
  }
}

} // namespace

// The files are put in place here, and only here, one after the other in the order they were submitted, and
// each target is judged here at its turn, so a run with writer threads has exactly the outcome of one that
// writes each file at once: the same files on disk, the same failure.
//
// A file is tried again only when it failed for want of space (blocks or inodes), quota or descriptors while
// other files held some beside it, and those files have given them back since. Other files held some beside it
// when, at some moment between the start of the attempt that failed and the handling of its failure, another
// file was started and not yet in place: a later file written ahead of its turn (dropped below, which gives back
// its content and descriptors), or, for a failure while the file was staged, an earlier file (put in place
// since, which gave back the file it replaced and its descriptors; a commit starts only once every earlier file
// is in place, so for a failure there only later files count). The file is then staged once more from the
// start, alone, and fails (or not) as it would in a run that writes each file at once. A file that failed with
// nothing beside it failed as it would have alone: trying it again would only hide the failure that run
// reports. It is tried again once at most, and the failure of that try is the one reported. A later file
// dropped here starts again from the beginning when its turn to start comes back; only a failure of a file
// before it in the window drops it, so it is staged at most `window` times.
void WriterPool::putFrontInPlace(std::unique_lock<std::mutex> &lock) {
  Job &job = jobs_.front();
  std::exception_ptr failure = job.failure;
  const bool failedWhileStaged = failure != nullptr;
  std::optional<Placed> where;
  lock.unlock();
  try {
    judge(job);
    if (failure) {
      std::rethrow_exception(failure);
    }
    if (job.produce) {
      where = commit(job);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  if (failure) {
    held_ = true;
    progressed_.wait(lock, [&] { return working_ == 0; });
    const std::size_t ownFile = job.produce ? 1 : 0;
    const bool othersHeldAndGaveBack = startedFiles_ > ownFile || (failedWhileStaged && job.besideEarlierFiles);
    for (auto later = std::next(jobs_.begin()); later != jobs_.begin() + static_cast<std::ptrdiff_t>(started_);
         ++later) {
      reservedBytes_ -= later->size;
      reservedDescriptors_ -= later->descriptors;
      later->done = false;
      later->staged = {};
      later->failure = nullptr;
      later->descriptors = 0;
    }
    started_ = 1;
    startedFiles_ = ownFile;
    if (othersHeldAndGaveBack && lackedWhatFilesAheadHold(failure)) {
      lock.unlock();
      job.staged = {};
      try {
        where = place(job);
        failure = nullptr;
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
    }
    if (failure) {
      failure_ = failure;
      jobs_.clear();
      started_ = 0;
      startedFiles_ = 0;
      return;
    }
    held_ = false;
    startable_.notify_all();
  }
  if (where) {
    placed_.push_back(std::move(*where));
  }
  // A job held back by the staged bytes or descriptors may start now; the writer threads are not woken for
  // nothing.
  const bool heldBack = !startable();
  reservedBytes_ -= job.size;
  reservedDescriptors_ -= job.descriptors;
  if (job.produce) {
    --startedFiles_;
  }
  jobs_.pop_front();
  --started_;
  if (heldBack && startable()) {
    startable_.notify_all();
  }
}

bool WriterPool::startable() const {
  if (held_ || failure_ || started_ == jobs_.size()) {
    return false;
  }
  // The next file in order always starts, however large; the others only while the staged bytes and the
  // descriptors allow.
  return started_ == 0 ||
         (jobs_[started_].size <= limits_.stagedBytes - std::min(reservedBytes_, limits_.stagedBytes) &&
          platform::io::StagedFile::kMostDescriptors <=
              limits_.descriptors - std::min(reservedDescriptors_, limits_.descriptors));
}

void WriterPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    startable_.wait(lock, [&] { return stopping_ || startable(); });
    if (stopping_) {
      return;
    }
    Job &job = jobs_[started_++];
    job.besideEarlierFiles = startedFiles_ > 0;
    if (job.produce) {
      ++startedFiles_;
    }
    reservedBytes_ += job.size;
    job.descriptors = platform::io::StagedFile::kMostDescriptors;
    reservedDescriptors_ += job.descriptors;
    ++working_;
    lock.unlock();
    try {
      if (job.produce) {
        stage(job);
      }
    } catch (...) {
      job.failure = std::current_exception(); // reported, or tried again, when its turn comes
    }
    lock.lock();
    reservedDescriptors_ -= job.descriptors;
    job.descriptors = job.staged.descriptors();
    reservedDescriptors_ += job.descriptors;
    job.done = true;
    --working_;
    if (held_) {
      if (working_ == 0) {
        progressed_.notify_all();
      }
    } else if (!placing_ && &job == &jobs_.front()) {
      putReadyInPlace(lock);
    }
  }
}

} // namespace cli::commands::impl::download
