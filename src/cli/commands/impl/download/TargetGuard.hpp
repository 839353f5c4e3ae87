#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace cli::commands::impl::download {

// Keeps every file the download writes inside the folders the user allowed. Paths the service sends
// ("../../x", absolute names, backslash forms) end up in output templates, so a target is checked both as
// text (it must not climb out of every allowed root) and on disk (its nearest existing folder must not lead
// out of them through a symbolic link).
class TargetGuard {
public:
  // roots: the allowed folders, relative to the current directory or absolute.
  explicit TargetGuard(std::vector<std::string> roots);

  // Throws DownloadException naming target when the path (relative to the current directory or absolute)
  // lies outside every allowed root, or when its nearest existing folder resolves outside them.
  void check(std::string_view target) const;

  // True when target lies inside one of the roots, by text and through the links of its existing folders.
  bool allows(std::string_view target) const;

  const std::vector<std::string> &roots() const noexcept { return roots_; }

private:
  std::vector<std::string> roots_;
  std::vector<std::filesystem::path> lexicalRoots_;
  std::vector<std::filesystem::path> resolvedRoots_;
};

} // namespace cli::commands::impl::download
