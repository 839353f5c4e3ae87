#include "cli/commands/impl/download/TargetGuard.hpp"

#include "cli/exceptions/Exceptions.hpp"

#include <algorithm>
#include <system_error>

namespace cli::commands::impl::download {
namespace fs = std::filesystem;

namespace {

fs::path fromText(std::string_view text) {
  std::string normalised(text);
  std::replace(normalised.begin(), normalised.end(), '\\', '/');
  return fs::path(normalised.empty() ? std::string(".") : normalised);
}

// The absolute, lexically normal form of a path: "." and ".." folded without touching the disk.
fs::path lexicalAbsolute(const fs::path &path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) {
    absolute = path;
  }
  fs::path normal = absolute.lexically_normal();
  if (normal.has_filename() || normal == normal.root_path()) {
    return normal;
  }
  return normal.parent_path(); // "a/b/" -> "a/b"
}

// The path with every existing leading part resolved through its links, the rest folded lexically.
fs::path resolved(const fs::path &path) {
  std::error_code error;
  fs::path result = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) {
    return lexicalAbsolute(path);
  }
  return lexicalAbsolute(result);
}

bool inside(const fs::path &candidate, const fs::path &root) {
  auto rootPart = root.begin();
  auto candidatePart = candidate.begin();
  for (; rootPart != root.end(); ++rootPart, ++candidatePart) {
    if (rootPart->empty()) {
      continue; // the empty last element of a path ending in a separator
    }
    if (candidatePart == candidate.end() || *candidatePart != *rootPart) {
      return false;
    }
  }
  return true;
}

bool insideAny(const fs::path &candidate, const std::vector<fs::path> &roots) {
  return std::any_of(roots.begin(), roots.end(), [&](const fs::path &root) { return inside(candidate, root); });
}

} // namespace

TargetGuard::TargetGuard(std::vector<std::string> roots) : roots_(std::move(roots)) {
  for (const std::string &root : roots_) {
    lexicalRoots_.push_back(lexicalAbsolute(fromText(root)));
    resolvedRoots_.push_back(resolved(fromText(root)));
  }
}

bool TargetGuard::allows(std::string_view target) const {
  const fs::path path = fromText(target);
  const fs::path lexical = lexicalAbsolute(path);
  if (!insideAny(lexical, lexicalRoots_) || lexical == lexical.root_path()) {
    return false;
  }
  // The folder the file will be created in is resolved the way the system will resolve it when writing:
  // through every existing link, with ".." applied after the links.
  fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  return insideAny(resolved(parent), resolvedRoots_);
}

void TargetGuard::check(std::string_view target) const {
  if (!allows(target)) {
    throw exceptions::DownloadException("The target file `" + std::string(target) +
                                        "` lies outside the folder the download may write to. Nothing was "
                                        "written to it.");
  }
}

} // namespace cli::commands::impl::download
