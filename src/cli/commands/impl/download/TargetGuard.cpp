#include "cli/commands/impl/download/TargetGuard.hpp"

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/io/MpIOException.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace cli::commands::impl::download {
namespace fs = std::filesystem;

namespace {

std::string withSlashes(std::string_view text) {
  std::string normalised(text.empty() ? std::string_view(".") : text);
  std::replace(normalised.begin(), normalised.end(), '\\', '/');
  return normalised;
}

// "." and ".." folded without touching the disk; no trailing separator.
fs::path folded(const fs::path &absolute) {
  fs::path normal = absolute.lexically_normal();
  if (normal.has_filename() || normal == normal.root_path()) {
    return normal;
  }
  return normal.parent_path(); // "a/b/" -> "a/b"
}

// The path as the system will resolve it once the download has made its missing folders: part by part, each
// link followed where it stands and each ".." applied to what was reached so far. Folding "missing/.." away
// first would be wrong: the download creates "missing", and a link after it must still count. A link that
// cannot be resolved gives the empty path, which no root contains.
fs::path resolved(const fs::path &absolute) {
  fs::path current = absolute.root_path();
  for (const fs::path &part : absolute.relative_path()) {
    if (part.empty() || part == ".") {
      continue;
    }
    if (part == "..") {
      current = current.parent_path();
      continue;
    }
    current /= part;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(current, error)) && !error) {
      current = fs::canonical(current, error);
      if (error) {
        return {};
      }
    }
  }
  return current;
}

bool inside(const fs::path &candidate, const fs::path &root) {
  auto candidatePart = candidate.begin();
  for (auto rootPart = root.begin(); rootPart != root.end(); ++rootPart, ++candidatePart) {
    if (rootPart->empty()) {
      continue; // the empty last element of a path ending in a separator
    }
    if (candidatePart == candidate.end() || *candidatePart != *rootPart) {
      return false;
    }
  }
  return true;
}

// The system reads a path only up to its first NUL, so a target holding one would be judged here as one path and
// created as another (the part before the NUL). No other control byte belongs in a name that the service or the
// configuration chooses either; such a target is refused outright.
bool holdsControlByte(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x20; });
}

// The target as it may be shown on a terminal: each control byte written as its JSON escape ("\u0000").
std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) < 0x20) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(byte)));
      shown += escape;
    } else {
      shown += byte;
    }
  }
  return shown;
}

[[noreturn]] void failOpening(const std::string &target, int error) {
  throw platform::io::MpIOException("Cannot open file " + printable(target) + ".",
                                    std::make_exception_ptr(std::runtime_error(std::strerror(error))));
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

constexpr unsigned kMaxLinks = 40;
constexpr std::size_t kMaxOpenFolders = 256;

bool insideAny(const fs::path &candidate, const std::vector<fs::path> &roots) {
  return std::any_of(roots.begin(), roots.end(), [&](const fs::path &root) { return inside(candidate, root); });
}

} // namespace

TargetGuard::TargetGuard(std::vector<std::string> roots) : roots_(std::move(roots)) {
  std::error_code error;
  currentDirectory_ = fs::current_path(error);
  for (const std::string &root : roots_) {
    lexicalRoots_.push_back(folded(absolute(root)));
    resolvedRoots_.push_back(resolved(absolute(root)));
  }
}

fs::path TargetGuard::absolute(std::string_view path) const {
  const fs::path given(withSlashes(path));
  return given.is_absolute() ? given : currentDirectory_ / given;
}

bool TargetGuard::folderAllowed(const std::string &folder) const {
  auto known = folders_.find(folder);
  if (known != folders_.end()) {
    return known->second;
  }
  // Resolved the way the system resolves it when the file is created: through every existing link, with ".."
  // applied after the links.
  const bool allowed = insideAny(resolved(absolute(folder)), resolvedRoots_);
  folders_.emplace(folder, allowed);
  return allowed;
}

bool TargetGuard::allows(std::string_view target) const {
  if (holdsControlByte(target)) {
    return false;
  }
  const fs::path lexical = folded(absolute(target));
  if (lexical == lexical.root_path() || !insideAny(lexical, lexicalRoots_)) {
    return false;
  }
  const std::string text = withSlashes(target);
  const std::string::size_type slash = text.rfind('/');
  return folderAllowed(slash == std::string::npos ? std::string(".") : text.substr(0, slash == 0 ? 1 : slash));
}

void TargetGuard::refuse(std::string_view target) const {
  throw exceptions::DownloadException("The target file `" + printable(target) +
                                      "` lies outside the folder the download may write to. Nothing was "
                                      "written to it.");
}

void TargetGuard::check(std::string_view target) const {
  if (!allows(target)) {
    refuse(target);
  }
}

const TargetGuard::Folder &TargetGuard::rootFolder(std::size_t root, const std::string &target) const {
  rootFolders_.resize(roots_.size());
  if (!rootFolders_[root]) {
    // The root is the user's choice: links on the way to it are followed.
    platform::io::UniqueFd opened(::open(lexicalRoots_[root].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened) {
      failOpening(target, errno);
    }
    rootFolders_[root] = std::make_shared<const platform::io::UniqueFd>(std::move(opened));
  }
  return rootFolders_[root];
}

TargetGuard::Folder TargetGuard::folder(const std::string &target, FolderUse use) const {
  if (holdsControlByte(target)) {
    refuse(target);
  }
  const std::lock_guard opening(openingMutex_);
  // Most targets share their folder with an earlier one, spelled the same.
  const std::string_view key = std::string_view(target).substr(0, target.rfind('/') + 1);
  if (auto known = opened_.find(key); known != opened_.end()) {
    return known->second;
  }
  const fs::path lexical = folded(absolute(target)).parent_path();
  const auto root = std::find_if(lexicalRoots_.begin(), lexicalRoots_.end(),
                                 [&](const fs::path &candidate) { return inside(lexical, candidate); });
  if (root == lexicalRoots_.end()) {
    refuse(target);
  }
  const std::size_t rootIndex = static_cast<std::size_t>(root - lexicalRoots_.begin());
  const fs::path &resolvedRoot = resolvedRoots_[rootIndex];
  std::deque<std::string> ahead;
  for (const fs::path &part : lexical.lexically_relative(*root)) {
    ahead.push_back(part.string());
  }
  // The folders opened from the root down; the root itself when empty.
  std::vector<Folder> way;
  const auto current = [&]() -> const Folder & { return way.empty() ? rootFolder(rootIndex, target) : way.back(); };
  unsigned links = 0;
  while (!ahead.empty()) {
    const std::string part = std::move(ahead.front());
    ahead.pop_front();
    if (part.empty() || part == ".") {
      continue;
    }
    if (part == "..") {
      if (way.empty()) {
        return use == FolderUse::Deepest ? current() : (refuse(target), nullptr);
      }
      way.pop_back();
      continue;
    }
    const int parent = current()->get();
    platform::io::UniqueFd next(::openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next) {
      way.push_back(std::make_shared<const platform::io::UniqueFd>(std::move(next)));
      continue;
    }
    const int error = errno;
    if (use == FolderUse::Deepest) {
      if (error != ELOOP && error != ENOTDIR) {
        return current();
      }
    } else if (error == ENOENT) {
      if (::mkdirat(parent, part.c_str(), 0755) != 0 && errno != EEXIST) {
        failOpening(target, errno);
      }
      ahead.push_front(part); // opened on the next round, whoever made it
      continue;
    }
    std::string destination;
    if (error == ELOOP || error == ENOTDIR) {
      destination = linkText(parent, part);
    }
    if (destination.empty()) {
      if (use == FolderUse::Deepest) {
        return current();
      }
      failOpening(target, error);
    }
    // A link: its destination is walked in place of it, and must stay inside the root.
    if (++links > kMaxLinks) {
      return use == FolderUse::Deepest ? current() : (failOpening(target, ELOOP), nullptr);
    }
    fs::path into(destination);
    if (into.is_absolute()) {
      const fs::path relative = into.lexically_normal().lexically_relative(resolvedRoot);
      if (relative.empty() || *relative.begin() == "..") {
        return use == FolderUse::Deepest ? current() : (refuse(target), nullptr);
      }
      way.clear();
      into = relative;
    }
    std::vector<std::string> parts;
    for (const fs::path &step : into) {
      parts.push_back(step.string());
    }
    ahead.insert(ahead.begin(), parts.begin(), parts.end());
  }
  Folder found = current();
  if (use == FolderUse::Create) {
    // Enough to keep every folder of a large download open without nearing the limit of descriptors.
    if (opened_.size() >= kMaxOpenFolders) {
      opened_.clear();
    }
    opened_.emplace(std::string(key), found);
  }
  return found;
}

} // namespace cli::commands::impl::download
