#include "cli/commands/impl/download/TargetGuard.hpp"

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/ControlCharacters.hpp"
#include "cli/platform/io/MpIOException.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli::commands::impl::download {
namespace {

// As many links as the system follows in one path before it gives up with ELOOP.
constexpr unsigned kMaxLinks = 40;

// Folders of the walk are opened for lookups only: a folder that may be searched but not read is passed through
// as the system passes through it, and files are made, linked and renamed relative to it all the same.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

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
// configuration chooses either; such a target is refused outright. The allowed folders are the user's own: the
// rule is for the names a target is built from below them.
bool holdsControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x20; });
}

bool namesFolder(std::string_view name) { return name.empty() || name == "." || name == ".."; }

// The text of the link `name` in `folder`; empty when it is no link, and also when it is one that cannot be
// read, with the system's reason then in error.
std::string linkText(int folder, const std::string &name, int &error) {
  std::string text(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
  if (length < 0 && errno != EINVAL) {
    error = errno;
  }
  if (length <= 0) {
    return {};
  }
  text.resize(static_cast<std::size_t>(length));
  return text;
}

bool exhausts(int error) { return error == EMFILE || error == ENFILE; }

} // namespace

TargetGuard::TargetGuard(std::vector<std::string> roots, std::size_t heldFolders) : held_(heldFolders) {
  // The folder the process stands in, as it is now; never found again by a path, which may lead elsewhere by the
  // time it is read, or nowhere when the folder was removed.
  WalkContext context;
  workingDirectory_ = held_.open(context, AT_FDCWD, ".", kFolderFlags, workingDirectoryError_);
  for (std::string &root : roots) {
    Root made;
    made.shown = root.empty() ? std::string(".") : root;
    std::replace(root.begin(), root.end(), '\\', '/');
    made.absolute = !root.empty() && root.front() == '/';
    // Matched by text only when the text is what the system reads.
    made.matchable = root.find('\0') == std::string::npos;
    made.parts = partsOf(root, "/");
    made.path = root.empty() ? std::string(".") : std::move(root);
    roots_.push_back(std::move(made));
  }
}

void TargetGuard::releaseFolders() const {
  const std::lock_guard lock(mutex_);
  held_.release();
}

std::optional<TargetGuard::Held> TargetGuard::rootOf(std::size_t index, WalkContext &context, int &error) const {
  Root &root = roots_[index];
  if (root.held) {
    return root.held;
  }
  if (root.absolute) {
    // The user's choice: links on the way to it are followed. Held for as long as the guard lives.
    root.held = held_.open(context, AT_FDCWD, root.path.c_str(), kFolderFlags, error);
  } else if (!workingDirectory_) {
    error = workingDirectoryError_;
  } else if (root.parts.empty()) {
    root.held = workingDirectory_;
  } else {
    root.held = held_.open(context, workingDirectory_->folder->get(), root.path.c_str(), kFolderFlags, error);
  }
  return root.held;
}

std::optional<TargetGuard::Held> TargetGuard::fileSystemRoot(WalkContext &context, int &error) const {
  // Held as the step from no folder by the name "/".
  return step(context, Held{}, "/", kFolderFlags, error);
}

std::optional<TargetGuard::Held> TargetGuard::step(WalkContext &context, const Held &from, const std::string &name,
                                                   int flags, int &error) const {
  HeldFolders::Step taken{from.identity, name};
  if (std::optional<Held> known = held_.find(context, taken)) {
    return known;
  }
  std::optional<Held> reached =
      held_.open(context, from.folder ? from.folder->get() : AT_FDCWD, name.c_str(), flags, error);
  if (reached) {
    held_.remember(std::move(taken), *reached);
  }
  return reached;
}

bool TargetGuard::isRoot(const Identity &identity) const {
  return std::any_of(roots_.begin(), roots_.end(),
                     [&](const Root &root) { return root.held && root.held->identity == identity; });
}

// A folder lies inside when it is an allowed folder or its parent lies inside. A folder reached by a name is a
// child of the folder it was reached from, so it lies where that one lies unless it is allowed itself.
TargetGuard::Place TargetGuard::placeBelow(Place from, const Held &reached) const {
  if (isRoot(reached.identity)) {
    return Place::Inside;
  }
  if (from != Place::Unknown) {
    return from;
  }
  const std::optional<bool> judged = held_.judged(reached.identity);
  return !judged ? Place::Unknown : *judged ? Place::Inside : Place::Outside;
}

// The parent of a folder inside that is not allowed itself is inside; the parent of one outside is outside.
TargetGuard::Place TargetGuard::placeAbove(const Located &from, const Held &reached) const {
  if (isRoot(reached.identity)) {
    return Place::Inside;
  }
  if (from.place == Place::Outside || (from.place == Place::Inside && !isRoot(from.held.identity))) {
    return from.place;
  }
  const std::optional<bool> judged = held_.judged(reached.identity);
  return !judged ? Place::Unknown : *judged ? Place::Inside : Place::Outside;
}

// Judges a folder whose place the way could not tell (one reached above an allowed folder) by its chain of
// parents, up to an allowed folder, a held folder judged before or "/" (its own parent). The parents are looked
// at, not opened: no descriptor is taken, and a parent that can be searched but not read still counts. The answer
// is kept for as long as the folder is held.
TargetGuard::Place TargetGuard::judge(WalkContext &context, Located &located) const {
  if (located.place != Place::Unknown) {
    return located.place;
  }
  if (const std::optional<bool> judged = held_.judged(located.held.identity)) {
    located.place = *judged ? Place::Inside : Place::Outside;
    return located.place;
  }
  context.diskTouched = true;
  bool inside = false;
  Identity below = located.held.identity;
  for (std::string up = ".."; up.size() < PATH_MAX; up += "/..") {
    struct stat status {};
    if (::fstatat(located.held.folder->get(), up.c_str(), &status, 0) != 0) {
      break; // cannot be shown to lie inside
    }
    const Identity parent{status.st_dev, status.st_ino};
    if (isRoot(parent)) {
      inside = true;
      break;
    }
    if (const std::optional<bool> judged = held_.judged(parent)) {
      inside = *judged;
      break;
    }
    if (parent == below) {
      break;
    }
    below = parent;
  }
  held_.judge(located.held.identity, inside);
  located.place = inside ? Place::Inside : Place::Outside;
  return located.place;
}

TargetGuard::Reached TargetGuard::walk(std::string_view target, Walk use) const {
  const std::size_t cut = target.find_last_of("/\\");
  const std::string_view name = cut == std::string_view::npos ? target : target.substr(cut + 1);
  if (holdsControlByte(name)) {
    return {Reached::Outcome::ControlByte, nullptr, 0};
  }
  // Most targets share their folder with others. A walk made of held folders alone gives the same answer for
  // every file in that folder for as long as those folders stay held, so that answer is kept; one that touched
  // the disk (a folder opened or made, a link read, a part missing, a folder judged by its parents) is walked
  // again each time. Only a walk that ends inside is kept, so the folder's names were found free of control
  // bytes.
  std::string key;
  const bool answerable = !namesFolder(name);
  if (answerable) {
    key.reserve(cut == std::string_view::npos ? 1 : cut + 2);
    key += static_cast<char>('0' + static_cast<int>(use));
    key += target.substr(0, cut == std::string_view::npos ? 0 : cut + 1);
    if (std::optional<Folder> known = held_.answer(key)) {
      return {Reached::Outcome::Inside, std::move(*known), 0};
    }
  }
  WalkContext context;
  Reached reached = walkOnce(target, use, context);
  if (reached.outcome == Reached::Outcome::Exhausted) {
    // Out of descriptors: the held folders are closed and the way is walked again, from the root.
    held_.release();
    context = WalkContext{};
    reached = walkOnce(target, use, context);
  }
  if (reached.outcome == Reached::Outcome::Exhausted) {
    reached.outcome = use == Walk::Deepest && reached.folder ? Reached::Outcome::Inside : Reached::Outcome::Failed;
    reached.folder = use == Walk::Deepest ? reached.folder : nullptr;
  }
  if (answerable && reached.outcome == Reached::Outcome::Inside) {
    held_.keepAnswer(std::move(key), context, reached.folder);
  }
  return reached;
}

// The walk: the folder part of the target, from the allowed folder that holds it by text (from "/" when none
// does), part by part as the system resolves it, with the rule:
// - a name is opened without following a link; a link is read and its destination walked in its place, a
//   relative one from the folder that holds it, an absolute one from "/";
// - ".." takes the folder the walk came from, the parent of the folder actually reached;
// - the way may pass anywhere that exists; the folder it ends in must lie inside an allowed folder;
// - a missing folder is made (Create), ends the walk (Deepest) or is taken as an empty folder that the parts
//   after it may climb out of again (Check); none is made, or imagined, in a folder outside the allowed ones.
TargetGuard::Reached TargetGuard::walkOnce(std::string_view target, Walk use, WalkContext &context) const {
  using Outcome = Reached::Outcome;
  std::string text(target.empty() ? std::string_view(".") : target);
  std::replace(text.begin(), text.end(), '\\', '/');
  const bool absolute = text.front() == '/';
  const std::size_t slash = text.rfind('/');
  const std::string_view name =
      slash == std::string::npos ? std::string_view(text) : std::string_view(text).substr(slash + 1);
  const std::vector<std::string> parts =
      slash == std::string::npos ? std::vector<std::string>{} : partsOf(std::string_view(text).substr(0, slash), "/");
  // The allowed folder that holds the target by text: the deepest, so the download folder wins over the working
  // directory that holds it. A relative target is read from the working directory, as the system reads it, so it
  // is held by a relative allowed folder only. Every allowed folder is opened, since the place of each folder is
  // judged against them all.
  std::optional<std::size_t> chosen;
  int error = 0;
  for (std::size_t index = 0; index < roots_.size(); ++index) {
    const Root &root = roots_[index];
    if (root.matchable && root.absolute == absolute && root.parts.size() <= parts.size() &&
        std::equal(root.parts.begin(), root.parts.end(), parts.begin()) &&
        (!chosen || root.parts.size() > roots_[*chosen].parts.size())) {
      chosen = index;
    }
    int ignored = 0;
    rootOf(index, context, ignored);
  }
  const auto below = parts.begin() + static_cast<std::ptrdiff_t>(chosen ? roots_[*chosen].parts.size() : 0);
  if (std::any_of(below, parts.end(), [](const std::string &part) { return holdsControlByte(part); })) {
    return {Outcome::ControlByte, nullptr, 0};
  }
  if (namesFolder(name)) {
    return {Outcome::NamesFolder, nullptr, 0};
  }
  const auto failed = [&](int failure) {
    return Reached{exhausts(failure) ? Outcome::Exhausted : Outcome::Failed, nullptr, failure};
  };
  std::optional<Held> start;
  if (chosen) {
    start = rootOf(*chosen, context, error);
  } else if (absolute) {
    start = fileSystemRoot(context, error);
  } else if (workingDirectory_) {
    start = workingDirectory_;
  } else {
    error = workingDirectoryError_;
  }
  if (!start) {
    return failed(error);
  }
  std::deque<std::string> ahead(below, parts.end());
  // The folders from where the walk began (or where a link led) to where it stands.
  std::vector<Located> way;
  // The last folder the walk stood in that lies inside, where Deepest ends when the walk cannot go on.
  Folder lastInside;
  const auto standIn = [&](Located next) {
    if (next.place == Place::Inside) {
      lastInside = next.held.folder;
    }
    way.push_back(std::move(next));
  };
  // "/" lies outside unless it is allowed itself; the working directory, when no allowed folder holds the target
  // by text, lies wherever its parents put it.
  standIn({*start, placeBelow(chosen || absolute ? Place::Outside : Place::Unknown, *start)});
  const auto stop = [&](Reached reached) {
    if (use != Walk::Deepest) {
      return reached;
    }
    if (judge(context, way.back()) == Place::Inside) {
      lastInside = way.back().held.folder;
    }
    if (!lastInside) {
      return reached.outcome == Outcome::Exhausted ? reached : Reached{Outcome::Outside, nullptr, 0};
    }
    return reached.outcome == Outcome::Exhausted ? Reached{Outcome::Exhausted, lastInside, reached.error}
                                                 : Reached{Outcome::Inside, lastInside, 0};
  };
  // A part that cannot be opened, nor followed as a link: a folder that cannot be searched, or no folder. Nothing
  // is written through it, and making the file fails there with the system's reason.
  const auto blocked = [&](int failure) {
    if (exhausts(failure)) {
      return stop(failed(failure));
    }
    if (judge(context, way.back()) == Place::Outside) {
      return stop({Outcome::Outside, nullptr, 0});
    }
    return use == Walk::Check ? Reached{Outcome::Inside, nullptr, 0} : stop(failed(failure));
  };
  unsigned links = 0;
  // Parts below a missing folder, in a check.
  std::size_t imagined = 0;
  bool made = false;
  bool checked = false;
  while (!ahead.empty()) {
    std::string part = std::move(ahead.front());
    ahead.pop_front();
    if (imagined > 0) {
      imagined = part == ".." ? imagined - 1 : imagined + 1;
      continue;
    }
    if (part == "..") {
      if (way.size() > 1) {
        way.pop_back();
        if (way.back().place == Place::Inside) {
          lastInside = way.back().held.folder;
        }
        continue;
      }
      // Above where the walk began: the parent is opened from the folder reached.
      const std::optional<Held> parent = step(context, way.back().held, part, kFolderFlags, error);
      if (!parent) {
        return blocked(error);
      }
      const Place place = placeAbove(way.back(), *parent);
      way.clear();
      standIn({*parent, place});
      continue;
    }
    if (const std::optional<Held> next = step(context, way.back().held, part, kFolderFlags | O_NOFOLLOW, error)) {
      made = false;
      standIn({*next, placeBelow(way.back().place, *next)});
      continue;
    }
    if (exhausts(error)) {
      return stop(failed(error));
    }
    const int from = way.back().held.folder->get();
    if (error == ENOENT && !made) {
      if (judge(context, way.back()) == Place::Outside) {
        return stop({Outcome::Outside, nullptr, 0}); // no folder is made outside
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
        if (Reached whole = walkOnce(target, Walk::Check, context); whole.outcome != Outcome::Inside) {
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
    const std::string destination = error == ELOOP || error == ENOTDIR ? linkText(from, part, error) : std::string();
    if (destination.empty()) {
      return blocked(error);
    }
    if (++links > kMaxLinks) {
      return stop(failed(ELOOP));
    }
    const std::vector<std::string> into = partsOf(destination, "/");
    ahead.insert(ahead.begin(), into.begin(), into.end());
    if (destination.front() == '/') {
      const std::optional<Held> top = fileSystemRoot(context, error);
      if (!top) {
        return stop(failed(error));
      }
      way.clear();
      standIn({*top, placeBelow(Place::Outside, *top)});
    }
  }
  if (imagined > 0) {
    return {Outcome::Inside, nullptr, 0}; // in folders yet to be made inside
  }
  if (judge(context, way.back()) == Place::Outside) {
    return stop({Outcome::Outside, nullptr, 0});
  }
  return {Outcome::Inside, way.back().held.folder, 0};
}

bool TargetGuard::allows(std::string_view target) const {
  const std::lock_guard lock(mutex_);
  return walk(target, Walk::Check).outcome == Reached::Outcome::Inside;
}

void TargetGuard::refuse(std::string_view target, Reached::Outcome outcome) const {
  std::string message = "The target file `" + platform::inlineName(target) + "` ";
  if (outcome == Reached::Outcome::ControlByte) {
    message += "holds a control character. Nothing was written to it.";
  } else if (outcome == Reached::Outcome::NamesFolder) {
    message += "names a folder, not a file. Nothing was written to it.";
  } else {
    message += "lies outside the folder the download may write to. Nothing was written to it.";
    // The allowed folders as the user gave them: the working directory, then the download folder.
    const char *const kinds[] = {"the working directory", "the download folder"};
    for (std::size_t index = 0; index < roots_.size() && index < std::size(kinds); ++index) {
      message += (index == 0 ? "\nIt may write inside " : " and ");
      message += std::string(kinds[index]) + " `" + platform::inlineName(roots_[index].shown) + "`";
    }
    message += roots_.empty() ? "" : ".";
  }
  throw exceptions::DownloadException(message);
}

void TargetGuard::check(std::string_view target) const {
  const std::lock_guard lock(mutex_);
  const Reached reached = walk(target, Walk::Check);
  if (reached.outcome == Reached::Outcome::Outside || reached.outcome == Reached::Outcome::ControlByte ||
      reached.outcome == Reached::Outcome::NamesFolder) {
    refuse(target, reached.outcome);
  }
  if (reached.outcome == Reached::Outcome::Failed) {
    platform::io::throwCannotOpen(std::string(target), reached.error);
  }
}

TargetGuard::Folder TargetGuard::folder(const std::string &target, FolderUse use) const {
  const std::lock_guard lock(mutex_);
  const Reached reached = walk(target, use == FolderUse::Deepest ? Walk::Deepest : Walk::Create);
  if (reached.outcome == Reached::Outcome::Outside || reached.outcome == Reached::Outcome::ControlByte ||
      reached.outcome == Reached::Outcome::NamesFolder) {
    refuse(target, reached.outcome);
  }
  if (reached.outcome == Reached::Outcome::Failed) {
    platform::io::throwCannotOpen(std::string(target), reached.error);
  }
  return reached.folder;
}

} // namespace cli::commands::impl::download
