#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cli::commands::impl::download {

// Keeps every file the download writes inside the folders the user allowed. Paths the service sends
// ("../../x", absolute names, backslash forms) end up in output templates, so a target is checked both as
// text (it must not climb out of every allowed root) and on disk (its folder must not lead out of them
// through a symbolic link). The answer for a folder is kept for the guard's lifetime: the download itself only
// ever adds plain folders.
class TargetGuard {
public:
  // roots: the allowed folders, relative to the current directory (taken once, now) or absolute.
  explicit TargetGuard(std::vector<std::string> roots);

  // Throws DownloadException naming target when the path (relative to the current directory or absolute)
  // lies outside every allowed root, or when its folder resolves outside them, or when it holds a control byte.
  // The message shows each control byte escaped ("\u0000").
  void check(std::string_view target) const;

  // True when target lies inside one of the roots, by text and through the links of its existing folders, and
  // holds no control byte (below 0x20): a NUL would end the path early where the system reads it.
  bool allows(std::string_view target) const;

  const std::vector<std::string> &roots() const noexcept { return roots_; }

private:
  std::filesystem::path absolute(std::string_view path) const;
  bool folderAllowed(const std::string &folder) const;

  std::filesystem::path currentDirectory_;
  std::vector<std::string> roots_;
  std::vector<std::filesystem::path> lexicalRoots_;
  std::vector<std::filesystem::path> resolvedRoots_;
  mutable std::unordered_map<std::string, bool> folders_;
};

} // namespace cli::commands::impl::download
