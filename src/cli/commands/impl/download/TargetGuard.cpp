#include "cli/commands/impl/download/TargetGuard.hpp"

#include "cli/exceptions/Exceptions.hpp"

#include <algorithm>
#include <cstdio>
#include <system_error>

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

void TargetGuard::check(std::string_view target) const {
  if (!allows(target)) {
    throw exceptions::DownloadException("The target file `" + printable(target) +
                                        "` lies outside the folder the download may write to. Nothing was "
                                        "written to it.");
  }
}

} // namespace cli::commands::impl::download
