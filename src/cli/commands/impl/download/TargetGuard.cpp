#include "cli/commands/impl/download/TargetGuard.hpp"

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/LineText.hpp"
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

// The walk: the folder part of the target, from the allowed folder that holds it by text (from "/" or the
// working directory when none does), part by part as the system resolves it, with the rule:
// - a name is opened without following a link; a link is read and its destination walked in its place, a
//   relative one from the folder that holds it, an absolute one from "/";
// - ".." takes the folder the walk came from, the parent of the folder actually reached;
// - the way may pass anywhere that exists; the folder it ends in must lie inside an allowed folder;
// - a missing folder is made (Create), ends the walk (Deepest) or is taken as an empty folder that the parts
//   after it may climb out of again (Check); none is made, or imagined, in a folder outside the allowed ones.
// One walk goes as far as it can; each use decides what its stop means.
TargetGuard::Reached TargetGuard::walkOnce(std::string_view target, Walk use, WalkContext &context) const {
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
    return {Reached::Outcome::ControlByte, nullptr, 0};
  }
  if (namesFolder(name)) {
    return {Reached::Outcome::NamesFolder, nullptr, 0};
  }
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
  Way way;
  way.ahead.assign(below, parts.end());
  // "/" lies outside unless it is allowed itself; the working directory, when no allowed folder holds the target
  // by text, lies wherever its parents put it.
  standIn(way, {*start, placeBelow(chosen || absolute ? Place::Outside : Place::Unknown, *start)});
  switch (use) {
  case Walk::Check:
    return checkWay(way, context);
  case Walk::Deepest:
    return deepestOfWay(way, context);
  case Walk::Create:
    return createWay(target, way, context);
  }
  return failed(EINVAL); // not reached: every use is named above
}

TargetGuard::Reached TargetGuard::failed(int error) {
  return {exhausts(error) ? Reached::Outcome::Exhausted : Reached::Outcome::Failed, nullptr, error};
}

void TargetGuard::standIn(Way &way, Located next) {
  if (next.place == Place::Inside) {
    way.lastInside = next.held.folder;
  }
  way.folders.push_back(std::move(next));
}

TargetGuard::Stop TargetGuard::advance(Way &way, WalkContext &context) const {
  int error = 0;
  while (!way.ahead.empty()) {
    std::string part = std::move(way.ahead.front());
    way.ahead.pop_front();
    if (part == "..") {
      if (way.folders.size() > 1) {
        way.folders.pop_back();
        if (way.folders.back().place == Place::Inside) {
          way.lastInside = way.folders.back().held.folder;
        }
        continue;
      }
      // Above where the walk began: the parent is opened from the folder reached.
      const std::optional<Held> parent = step(context, way.folders.back().held, part, kFolderFlags, error);
      if (!parent) {
        return {Stop::At::Blocked, error};
      }
      const Place place = placeAbove(way.folders.back(), *parent);
      way.folders.clear();
      standIn(way, {*parent, place});
      continue;
    }
    if (const std::optional<Held> next =
            step(context, way.folders.back().held, part, kFolderFlags | O_NOFOLLOW, error)) {
      way.made = false;
      standIn(way, {*next, placeBelow(way.folders.back().place, *next)});
      continue;
    }
    if (exhausts(error)) {
      return {Stop::At::Failed, error};
    }
    const int from = way.folders.back().held.folder->get();
    if (error == ENOENT && !way.made) {
      way.ahead.push_front(std::move(part));
      return {Stop::At::Missing, error};
    }
    const std::string destination = error == ELOOP || error == ENOTDIR ? linkText(from, part, error) : std::string();
    if (destination.empty()) {
      return {Stop::At::Blocked, error};
    }
    if (++way.links > kMaxLinks) {
      return {Stop::At::Failed, ELOOP};
    }
    const std::vector<std::string> into = partsOf(destination, "/");
    way.ahead.insert(way.ahead.begin(), into.begin(), into.end());
    if (destination.front() == '/') {
      const std::optional<Held> top = fileSystemRoot(context, error);
      if (!top) {
        return {Stop::At::Failed, error};
      }
      way.folders.clear();
      standIn(way, {*top, placeBelow(Place::Outside, *top)});
    }
  }
  return {Stop::At::End, 0};
}

// A part that cannot be opened, nor followed as a link, is a folder that cannot be searched, or no folder: nothing
// is written through it, and making the file fails there with the system's reason. A check passes it when it lies
// inside, as it passes a missing folder.
TargetGuard::Reached TargetGuard::checkWay(Way &way, WalkContext &context) const {
  using Outcome = Reached::Outcome;
  for (;;) {
    const Stop stop = advance(way, context);
    if (stop.at == Stop::At::Failed || (stop.at == Stop::At::Blocked && exhausts(stop.error))) {
      return failed(stop.error);
    }
    if (judge(context, way.folders.back()) == Place::Outside) {
      return {Outcome::Outside, nullptr, 0};
    }
    if (stop.at == Stop::At::End) {
      return {Outcome::Inside, way.folders.back().held.folder, 0};
    }
    if (stop.at == Stop::At::Blocked) {
      return {Outcome::Inside, nullptr, 0};
    }
    // Missing: taken as an empty folder, with the parts below it; the walk goes on where they climb back out.
    way.ahead.pop_front();
    std::size_t imagined = 1;
    for (; imagined > 0 && !way.ahead.empty(); way.ahead.pop_front()) {
      imagined = way.ahead.front() == ".." ? imagined - 1 : imagined + 1;
    }
    if (imagined > 0) {
      return {Outcome::Inside, nullptr, 0}; // in folders yet to be made inside
    }
  }
}

// Wherever the walk stops, the deepest folder inside that it stood in.
TargetGuard::Reached TargetGuard::deepestOfWay(Way &way, WalkContext &context) const {
  using Outcome = Reached::Outcome;
  const Stop stop = advance(way, context);
  if (judge(context, way.folders.back()) == Place::Inside) {
    way.lastInside = way.folders.back().held.folder;
    if (stop.at == Stop::At::End) {
      return {Outcome::Inside, way.lastInside, 0};
    }
  }
  const bool exhausted = stop.at != Stop::At::End && stop.at != Stop::At::Missing && exhausts(stop.error);
  if (!way.lastInside) {
    return exhausted ? failed(stop.error) : Reached{Outcome::Outside, nullptr, 0};
  }
  return exhausted ? Reached{Outcome::Exhausted, way.lastInside, stop.error}
                   : Reached{Outcome::Inside, way.lastInside, 0};
}

TargetGuard::Reached TargetGuard::createWay(std::string_view target, Way &way, WalkContext &context) const {
  using Outcome = Reached::Outcome;
  bool checked = false;
  for (;;) {
    const Stop stop = advance(way, context);
    if (stop.at == Stop::At::Failed || (stop.at == Stop::At::Blocked && exhausts(stop.error))) {
      return failed(stop.error);
    }
    if (judge(context, way.folders.back()) == Place::Outside) {
      return {Outcome::Outside, nullptr, 0}; // no folder is made outside
    }
    if (stop.at == Stop::At::End) {
      return {Outcome::Inside, way.folders.back().held.folder, 0};
    }
    if (stop.at == Stop::At::Blocked) {
      return failed(stop.error);
    }
    if (!checked) {
      // Nothing is made on a way that turns out to lead out further on.
      checked = true;
      if (Reached whole = walkOnce(target, Walk::Check, context); whole.outcome != Outcome::Inside) {
        return whole;
      }
    }
    if (::mkdirat(way.folders.back().held.folder->get(), way.ahead.front().c_str(), 0755) != 0 && errno != EEXIST) {
      return failed(errno);
    }
    way.made = true; // opened on the next round, whoever made it
  }
}

bool TargetGuard::sameFolderByText(const Root &one, const Root &other) {
  return one.absolute == other.absolute && one.matchable && other.matchable && one.parts == other.parts;
}

bool TargetGuard::allows(std::string_view target) const {
  const std::lock_guard lock(mutex_);
  return walk(target, Walk::Check).outcome == Reached::Outcome::Inside;
}

void TargetGuard::refuse(std::string_view target, Reached::Outcome outcome) const {
  platform::LineText message = platform::LineText("The target file `") + target + "` ";
  if (outcome == Reached::Outcome::ControlByte) {
    message += "holds a control character. Nothing was written to it.";
  } else if (outcome == Reached::Outcome::NamesFolder) {
    message += "names a folder, not a file. Nothing was written to it.";
  } else {
    message += "lies outside the folder the download may write to. Nothing was written to it.";
    // The allowed folders as the user gave them: the working directory, then the download folder. A download
    // folder spelled as the working directory (none set, ".", "-d x" with "x/") is that folder, named once.
    const char *const kinds[] = {"the working directory", "the download folder"};
    for (std::size_t index = 0; index < roots_.size() && index < std::size(kinds); ++index) {
      if (index > 0 && sameFolderByText(roots_[index], roots_[0])) {
        continue;
      }
      if (index == 0) {
        message += "\nIt may write inside ";
      } else {
        message += " and ";
      }
      message += std::string_view(kinds[index]);
      message += " `";
      message += roots_[index].shown;
      message += "`";
    }
    if (!roots_.empty()) {
      message += ".";
    }
  }
  throw exceptions::DownloadException(std::move(message));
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
