/*
 * Keeps a process-wide registry of named temporary files behind one mutex, so a signal thread can
 * unlink them. Entry::create duplicates the folder descriptor, opens the file exclusively and
 * registers it under that lock. The destructor or a move-assignment unlinks and erases a
 * registered file, while release only erases it. removeAll unlinks every file but leaves the map
 * intact.
 */
#include "cli/platform/io/TemporaryFiles.hpp"

#include "cli/platform/io/UniqueFd.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>

namespace cli::platform::io {
namespace {

struct NamedFile {
  // A descriptor of its own, so the file can be removed whatever its writer holds; the writer renames the file
  // through it too.
  UniqueFd folder;
  std::string name;
};

struct Registry {
  std::mutex mutex;
  std::uint64_t lastId = 0;
  std::unordered_map<std::uint64_t, NamedFile> files;
};

// Never destroyed: the signal thread may still use it while the process runs its exit handlers.
Registry &registry() {
  static Registry *const shared = new Registry();
  return *shared;
}

// The caller holds the registry mutex; an unknown id, such as one already released, does nothing.
void removeLocked(Registry &state, std::uint64_t id) {
  auto found = state.files.find(id);
  if (found != state.files.end()) {
    ::unlinkat(found->second.folder.get(), found->second.name.c_str(), 0);
    state.files.erase(found);
  }
}

} // namespace

std::unique_lock<std::mutex> TemporaryFiles::lock() { return std::unique_lock(registry().mutex); }

void TemporaryFiles::removeAll(const std::unique_lock<std::mutex> &) noexcept {
  for (const auto &[id, file] : registry().files) {
    ::unlinkat(file.folder.get(), file.name.c_str(), 0);
  }
}

TemporaryFiles::Entry::Entry(Entry &&other) noexcept
    : id_(std::exchange(other.id_, 0)), name_(std::move(other.name_)) {}

TemporaryFiles::Entry &TemporaryFiles::Entry::operator=(Entry &&other) noexcept {
  if (this != &other) {
    // The file this entry held is unlinked before it takes over the other's.
    if (id_ != 0) {
      auto held = lock();
      removeLocked(registry(), id_);
    }
    id_ = std::exchange(other.id_, 0);
    name_ = std::move(other.name_);
  }
  return *this;
}

TemporaryFiles::Entry::~Entry() {
  if (id_ != 0) {
    auto held = lock();
    removeLocked(registry(), id_);
  }
}

int TemporaryFiles::Entry::create(int folder, const std::string &name, mode_t mode) {
  auto held = lock();
  UniqueFd ownFolder(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
  if (!ownFolder) {
    return -1;
  }
  UniqueFd file(::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!file) {
    // Saved because resetting ownFolder closes a descriptor, which may overwrite errno.
    const int error = errno;
    ownFolder.reset();
    errno = error; // callers try another name on EEXIST
    return -1;
  }
  Registry &state = registry();
  try {
    // lastId is only raised once the insert has succeeded, so a failed insert leaves the counter
    // unchanged.
    state.files.emplace(state.lastId + 1, NamedFile{std::move(ownFolder), name});
    name_ = name;
  } catch (...) {
    ::unlinkat(folder, name.c_str(), 0);
    file.reset();
    errno = ENOMEM;
    return -1;
  }
  // Ids start at 1, keeping 0 free to mean an entry with no file.
  id_ = ++state.lastId;
  return file.release();
}

void TemporaryFiles::Entry::release(const std::unique_lock<std::mutex> &) noexcept {
  auto found = registry().files.find(std::exchange(id_, 0));
  if (found != registry().files.end()) {
    registry().files.erase(found);
  }
}

int TemporaryFiles::Entry::folder(const std::unique_lock<std::mutex> &) const noexcept {
  const auto found = registry().files.find(id_);
  return id_ != 0 && found != registry().files.end() ? found->second.folder.get() : -1;
}

} // namespace cli::platform::io
