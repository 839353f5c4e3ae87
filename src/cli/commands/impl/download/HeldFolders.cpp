#include "cli/commands/impl/download/HeldFolders.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace cli::commands::impl::download {
namespace {

std::size_t combinedHash(std::size_t hash, std::size_t part) {
  return hash ^ (part + 0x9e3779b97f4a7c15ULL + (hash << 6U) + (hash >> 2U));
}

} // namespace

std::size_t HeldFolders::IdentityHash::operator()(const Identity &identity) const noexcept {
  const platform::KeyedHash keyed;
  return combinedHash(keyed(identity.device), keyed(identity.inode));
}

std::size_t HeldFolders::StepHash::operator()(const Step &step) const noexcept {
  // Names come from the service's reply: keyed, so that none can be built to share a bucket.
  const platform::KeyedHash keyed;
  return combinedHash(keyed(step.name), IdentityHash{}(step.from));
}

HeldFolders::HeldFolders(std::size_t budget) : budget_(budget) {}

std::optional<HeldFolders::Held> HeldFolders::open(WalkContext &walk, int folder, const char *name, int flags,
                                                   int &error) {
  walk.diskTouched = true;
  makeRoom();
  platform::io::UniqueFd opened(::openat(folder, name, flags));
  struct stat status {};
  if (!opened || ::fstat(opened.get(), &status) != 0) {
    error = errno;
    return std::nullopt;
  }
  auto owned = std::make_unique<platform::io::UniqueFd>(std::move(opened));
  ++*open_;
  const Identity identity{status.st_dev, status.st_ino};
  Folder held(owned.release(), Closer{open_, identity});
  return Held{std::move(held), identity};
}

void HeldFolders::Closer::operator()(const platform::io::UniqueFd *closing) const {
  delete closing;
  --*open;
}

std::optional<HeldFolders::Identity> HeldFolders::identityOf(const Folder &folder) {
  const Closer *closer = std::get_deleter<Closer>(folder);
  return closer != nullptr ? std::optional<Identity>(closer->identity) : std::nullopt;
}

// Held folders beyond the budget are let go, those used longest ago first. One a caller still uses stays open
// until the caller is done, and counts until then.
void HeldFolders::makeRoom() {
  while (*open_ >= budget_ && !uses_.empty()) {
    const auto found = cache_.find(uses_.back());
    // What was known of it holds only while it is held; answers may lead through it.
    judged_.erase(found->second.held.identity);
    answers_.clear();
    cache_.erase(found);
    uses_.pop_back();
  }
}

std::optional<HeldFolders::Held> HeldFolders::find(WalkContext &walk, const Step &step) {
  const auto found = cache_.find(step);
  if (found == cache_.end()) {
    return std::nullopt;
  }
  uses_.splice(uses_.begin(), uses_, found->second.use);
  walk.uses.push_back(found->second.use);
  return found->second.held;
}

void HeldFolders::remember(Step step, const Held &held) {
  if (const auto found = cache_.find(step); found != cache_.end()) {
    // Held already: that folder stays the one the step reaches.
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return;
  }
  uses_.push_front(step);
  cache_.emplace(std::move(step), Cached{held, uses_.begin()});
}

std::optional<bool> HeldFolders::judged(const Identity &identity) const {
  const auto found = judged_.find(identity);
  return found == judged_.end() ? std::nullopt : std::optional<bool>(found->second);
}

void HeldFolders::judge(const Identity &identity, bool inside) { judged_.insert_or_assign(identity, inside); }

std::optional<HeldFolders::Folder> HeldFolders::answer(const std::string &key) {
  const auto known = answers_.find(key);
  if (known == answers_.end()) {
    return std::nullopt;
  }
  for (const Use use : known->second.uses) {
    uses_.splice(uses_.begin(), uses_, use);
  }
  return known->second.folder;
}

void HeldFolders::keepAnswer(std::string key, const WalkContext &walk, Folder folder) {
  if (walk.diskTouched) {
    return;
  }
  if (answers_.size() >= kMaxAnswers) {
    answers_.clear();
  }
  answers_.insert_or_assign(std::move(key), Answer{std::move(folder), walk.uses});
}

void HeldFolders::release() {
  answers_.clear();
  judged_.clear();
  cache_.clear();
  uses_.clear();
}

} // namespace cli::commands::impl::download
