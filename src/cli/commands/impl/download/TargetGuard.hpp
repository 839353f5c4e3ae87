#pragma once

#include "cli/platform/io/UniqueFd.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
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

  /// A folder held open: files are made and renamed relative to it, never through its path again.
  using Folder = std::shared_ptr<const platform::io::UniqueFd>;
  enum class FolderUse {
    /// The deepest folder of the target's folder that exists now; a missing part or one that is no folder ends
    /// the way there without a failure.
    Deepest,
    /// The target's folder itself; missing folders are made.
    Create,
  };
  /// Opens the folder of target: from the allowed root that holds it by text, part by part without following a
  /// link, except a link whose destination lies inside that root, which is taken to its destination the same way.
  /// So the folder opened is the folder checked, whatever is planted at its path later. Use Create throws
  /// DownloadException (as check) for a way that leads out of the root and MpIOException "Cannot open file
  /// <target>." with the system's reason when a folder cannot be opened or made. Safe to call from several
  /// threads (check and allows are not).
  Folder folder(const std::string &target, FolderUse use) const;

private:
  std::filesystem::path absolute(std::string_view path) const;
  bool folderAllowed(const std::string &folder) const;
  [[noreturn]] void refuse(std::string_view target) const;
  const Folder &rootFolder(std::size_t root, const std::string &target) const;

  std::filesystem::path currentDirectory_;
  std::vector<std::string> roots_;
  std::vector<std::filesystem::path> lexicalRoots_;
  std::vector<std::filesystem::path> resolvedRoots_;
  mutable std::unordered_map<std::string, bool> folders_;
  mutable std::mutex openingMutex_;
  mutable std::vector<Folder> rootFolders_;
  // Folders opened for Create, by the folder part of the target as spelled (up to its last "/").
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  mutable std::unordered_map<std::string, Folder, TextHash, std::equal_to<>> opened_;
};

} // namespace cli::commands::impl::download
