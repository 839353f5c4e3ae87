#include "cli/commands/impl/download/TargetGuard.hpp"

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/ControlCharacters.hpp"
#include "cli/platform/KeyedHash.hpp"
#include "cli/platform/io/MpIOException.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace cli::commands::impl::download {
namespace {

// As many links as the system follows in one path before it gives up with ELOOP.
constexpr unsigned kMaxLinks = 40;
// Stands in the queue of parts where the destination of an absolute link ends; no part holds a "/".
constexpr std::string_view kLinkEnd = "/";

// The parts of path between separators, without empty parts and "." ("a//b/./c" is a, b, c). Targets and
// roots count a backslash as a separator too; the text of a link is read as the system reads it.
std::vector<std::string> partsOf(std::string_view path, std::string_view separators) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find_first_of(separators, start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

// The system reads a path only up to its first NUL, so a target holding one would be judged here as one path and
// created as another (the part before the NUL). No other control byte belongs in a name that the service or the
// configuration chooses either; such a target is refused outright.
bool holdsControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x20; });
}

// The text of the link `name` in `folder`, or empty when it is no link.
std::string linkText(int folder, const std::string &name) {
  std::string text(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
  if (length <= 0) {
    return {};
  }
  text.resize(static_cast<std::size_t>(length));
  return text;
}

} // namespace

std::size_t TargetGuard::StepHash::operator()(const Step &step) const noexcept {
  // Names come from the service's reply: keyed, so that none can be built to share a bucket.
  const platform::KeyedHash keyed;
  std::size_t hash = keyed(step.name);
  for (const std::size_t part : {keyed(step.from.device), keyed(step.from.inode)}) {
    hash ^= part + 0x9e3779b97f4a7c15ULL + (hash << 6U) + (hash >> 2U);
  }
  return hash;
}

TargetGuard::TargetGuard(std::vector<std::string> roots, std::size_t heldFolders) : heldFolders_(heldFolders) {
  std::error_code error;
  currentDirectory_ = std::filesystem::current_path(error).string();
  for (std::string &root : roots) {
    std::replace(root.begin(), root.end(), '\\', '/');
    if (root.empty()) {
      root = ".";
    }
    if (root.front() != '/') {
      root = currentDirectory_ + "/" + root;
    }
    std::vector<std::string> parts = partsOf(root, "/");
    roots_.push_back(Root{std::move(root), std::move(parts), std::nullopt});
  }
}

std::optional<TargetGuard::Held> TargetGuard::openHeld(int folder, const char *name, int flags, int &error) const {
  diskTouched_ = true;
  makeRoom();
  platform::io::UniqueFd opened(::openat(folder, name, flags));
  struct stat status {};
  if (!opened || ::fstat(opened.get(), &status) != 0) {
    error = errno;
    return std::nullopt;
  }
  auto owned = std::make_unique<platform::io::UniqueFd>(std::move(opened));
  ++*open_;
  Folder held(owned.release(), [count = open_](const platform::io::UniqueFd *closing) {
    delete closing;
    --*count;
  });
  return Held{std::move(held), Identity{status.st_dev, status.st_ino}};
}

// Held folders beyond the budget are closed, those used longest ago first. One a file is still written in
// stays open until that file is done, and counts until then.
void TargetGuard::makeRoom() const {
  while (*open_ >= heldFolders_ && !uses_.empty()) {
    answers_.clear(); // they may lead through the folder let go
    cache_.erase(uses_.back());
    uses_.pop_back();
  }
}

std::optional<TargetGuard::Held> TargetGuard::cached(const Step &step) const {
  const auto found = cache_.find(step);
  if (found == cache_.end()) {
    return std::nullopt;
  }
  uses_.splice(uses_.begin(), uses_, found->second.use);
  walkUses_.push_back(found->second.use);
  return found->second.held;
}

void TargetGuard::remember(Step step, const Held &held) const {
  uses_.push_front(step);
  cache_.emplace(std::move(step), Cached{held, uses_.begin()});
}

void TargetGuard::dropHeld() const {
  answers_.clear();
  cache_.clear();
  uses_.clear();
  fileSystemRoot_.reset();
}

void TargetGuard::releaseFolders() const {
  const std::lock_guard lock(mutex_);
  dropHeld();
}

std::optional<TargetGuard::Held> TargetGuard::rootOf(std::size_t index, int &error) const {
  Root &root = roots_[index];
  if (!root.held) {
    // The user's choice: links on the way to it are followed.
    root.held = openHeld(AT_FDCWD, root.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, error);
  }
  return root.held;
}

TargetGuard::Reached TargetGuard::walk(std::string_view target, Walk use) const {
  // Most targets share their folder with others. A walk made of held folders alone gives the same answer for
  // every file in that folder for as long as those folders stay held, so that answer is kept; one that touched
  // the disk (a folder opened or made, a link read, a part missing) is walked again each time.
  const std::size_t cut = target.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? target : target.substr(cut + 1);
  std::string key;
  const bool answerable = !name.empty() && name != "." && name != ".." && !holdsControlByte(target);
  if (answerable) {
    key.reserve(cut == std::string_view::npos ? 1 : cut + 2);
    key += static_cast<char>('0' + static_cast<int>(use));
    key += target.substr(0, cut == std::string_view::npos ? 0 : cut + 1);
    if (const auto known = answers_.find(key); known != answers_.end()) {
      // The folders it went through count as used, as the walk itself would have made them.
      for (const std::list<Step>::iterator use : known->second.uses) {
        uses_.splice(uses_.begin(), uses_, use);
      }
      return known->second.reached;
    }
  }
  diskTouched_ = false;
  walkUses_.clear();
  Reached reached = walkOnce(target, use);
  if (reached.outcome == Reached::Outcome::Exhausted) {
    // Out of descriptors: the held folders are closed and the way is walked again, from the root.
    dropHeld();
    reached = walkOnce(target, use);
  }
  if (reached.outcome == Reached::Outcome::Exhausted) {
    reached.outcome = use == Walk::Deepest && reached.folder ? Reached::Outcome::Inside : Reached::Outcome::Failed;
    reached.folder = use == Walk::Deepest ? reached.folder : nullptr;
  }
  if (answerable && !diskTouched_ && reached.outcome == Reached::Outcome::Inside) {
    if (answers_.size() >= kMaxAnswers) {
      answers_.clear();
    }
    answers_.emplace(std::move(key), Answer{reached, walkUses_});
  }
  return reached;
}

std::optional<TargetGuard::Held> TargetGuard::step(const Held &from, const std::string &name, int flags,
                                                   int &error) const {
  Step taken{from.identity, name};
  if (std::optional<Held> known = cached(taken)) {
    return known;
  }
  std::optional<Held> reached = openHeld(from.folder->get(), name.c_str(), flags, error);
  if (reached) {
    remember(std::move(taken), *reached);
  }
  return reached;
}

// The walk: the folder part of the target, from the root that holds it by text, part by part as the system
// resolves it, with the rule:
// - a name is opened without following a link; a link is read and its destination walked in its place, a
//   relative one from the folder that holds it, an absolute one from "/";
// - ".." takes the folder the walk came from, the parent of the folder actually reached;
// - the target's own parts never leave the root; a link's destination may pass outside it, but must be back in
//   the root (the same folder, whatever its text) by its end;
// - a missing folder is made (Create), ends the walk (Deepest) or is taken as an empty folder that the parts
//   after it may climb out of again (Check); none is made outside the root.
TargetGuard::Reached TargetGuard::walkOnce(std::string_view target, Walk use) const {
  using Outcome = Reached::Outcome;
  if (holdsControlByte(target)) {
    return {Outcome::Outside, nullptr, 0};
  }
  std::string text(target.empty() ? std::string_view(".") : target);
  std::replace(text.begin(), text.end(), '\\', '/');
  if (text.front() != '/') {
    text = currentDirectory_ + "/" + text;
  }
  const std::size_t slash = text.rfind('/');
  const std::string_view name = std::string_view(text).substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    return {Outcome::Outside, nullptr, 0}; // names a folder, not a file in one
  }
  const std::vector<std::string> parts = partsOf(std::string_view(text).substr(0, slash), "/");
  // The root that holds the target by text: the deepest, so the download folder wins over the working
  // directory that holds it.
  std::optional<std::size_t> chosen;
  for (std::size_t index = 0; index < roots_.size(); ++index) {
    const std::vector<std::string> &rootParts = roots_[index].parts;
    if (rootParts.size() <= parts.size() && std::equal(rootParts.begin(), rootParts.end(), parts.begin()) &&
        (!chosen || rootParts.size() > roots_[*chosen].parts.size())) {
      chosen = index;
    }
  }
  if (!chosen) {
    return {Outcome::Outside, nullptr, 0};
  }
  int error = 0;
  const std::optional<Held> root = rootOf(*chosen, error);
  const auto failed = [&](int failure) {
    return Reached{failure == EMFILE || failure == ENFILE ? Outcome::Exhausted : Outcome::Failed, nullptr, failure};
  };
  if (!root) {
    return failed(error);
  }
  std::deque<std::string> ahead(parts.begin() + static_cast<std::ptrdiff_t>(roots_[*chosen].parts.size()), parts.end());
  // The folders from the root (or, outside it, from where a link led) to where the walk stands.
  std::vector<Held> way{*root};
  bool inside = true;
  Folder lastInside = root->folder;
  const auto stop = [&](Reached reached) {
    if (use != Walk::Deepest) {
      return reached;
    }
    return reached.outcome == Outcome::Exhausted ? Reached{Outcome::Exhausted, lastInside, reached.error}
                                                 : Reached{Outcome::Inside, lastInside, 0};
  };
  // One folder further down, or back in the root by a way of its own.
  const auto reach = [&](const Held &next) {
    if (!inside && next.identity == root->identity) {
      way.assign(1, *root);
      inside = true;
    } else {
      way.push_back(next);
    }
    lastInside = inside ? next.folder : lastInside;
  };
  // The walk goes on from `from`, above the folders it came by ("/" for an absolute link).
  const auto restart = [&](const Held &from) {
    inside = false;
    way.clear();
    reach(from);
  };
  unsigned links = 0;
  // The ends of link destinations ahead that the walk met inside the root.
  std::size_t linkEnds = 0;
  // Parts below a missing folder, in a check.
  std::size_t imagined = 0;
  bool made = false;
  bool checked = false;
  while (!ahead.empty()) {
    std::string part = std::move(ahead.front());
    ahead.pop_front();
    if (part == kLinkEnd) {
      --linkEnds;
      if (!inside) {
        return stop({Outcome::Outside, nullptr, 0});
      }
      continue;
    }
    if (imagined > 0) {
      imagined = part == ".." ? imagined - 1 : imagined + 1;
      continue;
    }
    if (part == "..") {
      if (way.size() > 1) {
        way.pop_back();
        lastInside = inside ? way.back().folder : lastInside;
        continue;
      }
      if (inside && linkEnds == 0) {
        return stop({Outcome::Outside, nullptr, 0});
      }
      // Above where the walk began: the parent is opened from the folder reached.
      const std::optional<Held> parent = step(way.back(), part, O_RDONLY | O_DIRECTORY | O_CLOEXEC, error);
      if (!parent) {
        return stop(error == EMFILE || error == ENFILE ? failed(error) : Reached{Outcome::Outside, nullptr, 0});
      }
      restart(*parent);
      continue;
    }
    if (const std::optional<Held> next =
            step(way.back(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, error)) {
      made = false;
      reach(*next);
      continue;
    }
    if (error == EMFILE || error == ENFILE) {
      return stop(failed(error));
    }
    const int from = way.back().folder->get();
    if (error == ENOENT && !made) {
      if (!inside) {
        return stop({Outcome::Outside, nullptr, 0});
      }
      if (use == Walk::Check) {
        imagined = 1;
        continue;
      }
      if (use == Walk::Deepest) {
        return stop({Outcome::Inside, nullptr, 0});
      }
      if (!checked) {
        // Nothing is made on a way that turns out to lead out further on.
        checked = true;
        if (Reached whole = walkOnce(target, Walk::Check); whole.outcome != Outcome::Inside) {
          return whole;
        }
      }
      if (::mkdirat(from, part.c_str(), 0755) != 0 && errno != EEXIST) {
        return failed(errno);
      }
      made = true; // opened on the next round, whoever made it
      ahead.push_front(std::move(part));
      continue;
    }
    const std::string destination = error == ELOOP || error == ENOTDIR ? linkText(from, part) : std::string();
    if (destination.empty()) {
      // No folder, or one that cannot be searched: nothing is written through it, and making the file fails
      // there with the system's reason.
      if (!inside) {
        return stop({Outcome::Outside, nullptr, 0});
      }
      return use == Walk::Check ? Reached{Outcome::Inside, nullptr, 0} : stop(failed(error));
    }
    if (++links > kMaxLinks) {
      return stop(failed(ELOOP));
    }
    if (inside) {
      ahead.emplace_front(kLinkEnd);
      ++linkEnds;
    }
    const std::vector<std::string> into = partsOf(destination, "/");
    ahead.insert(ahead.begin(), into.begin(), into.end());
    if (destination.front() == '/') {
      if (!fileSystemRoot_) {
        fileSystemRoot_ = openHeld(AT_FDCWD, "/", O_RDONLY | O_DIRECTORY | O_CLOEXEC, error);
        if (!fileSystemRoot_) {
          return stop(failed(error));
        }
      }
      restart(*fileSystemRoot_);
    }
  }
  if (!inside) {
    return stop({Outcome::Outside, nullptr, 0});
  }
  return {Outcome::Inside, imagined > 0 ? nullptr : way.back().folder, 0};
}

bool TargetGuard::allows(std::string_view target) const {
  const std::lock_guard lock(mutex_);
  return walk(target, Walk::Check).outcome == Reached::Outcome::Inside;
}

void TargetGuard::refuse(std::string_view target) const {
  throw exceptions::DownloadException("The target file `" + platform::inlineName(target) +
                                      "` lies outside the folder the download may write to. Nothing was "
                                      "written to it.");
}

void TargetGuard::check(std::string_view target) const {
  const std::lock_guard lock(mutex_);
  const Reached reached = walk(target, Walk::Check);
  if (reached.outcome == Reached::Outcome::Outside) {
    refuse(target);
  }
  if (reached.outcome == Reached::Outcome::Failed) {
    platform::io::throwCannotOpen(std::string(target), reached.error);
  }
}

TargetGuard::Folder TargetGuard::folder(const std::string &target, FolderUse use) const {
  const std::lock_guard lock(mutex_);
  const Reached reached = walk(target, use == FolderUse::Deepest ? Walk::Deepest : Walk::Create);
  if (reached.outcome == Reached::Outcome::Outside) {
    refuse(target);
  }
  if (reached.outcome == Reached::Outcome::Failed) {
    platform::io::throwCannotOpen(std::string(target), reached.error);
  }
  return reached.folder;
}

} // namespace cli::commands::impl::download
