#pragma once

#include "cli/models/SourceLink.hpp"
#include "cli/platform/Regex.hpp"
#include "cli/platform/io/MpFile.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cli::commands::impl::upload {

/// Walks a folder tree for the files that a wildcard pattern selects. Folders are listed in the order the file
/// system gives (no sorting), each listing closed before its subfolders are walked, depth first; symbolic links
/// are followed. A folder that is already on the walk from the scan root (the same device and inode, as a link
/// such as `loop -> ..` produces) is not entered again, so link loops end. A folder may be reached through
/// several paths (a folder linked under two names is walked under both), but at most kMaxPathsPerFolder times
/// per scan, so links that multiply the paths without a loop cannot make the walk explode.
class FolderScanner {
public:
  /// How many different paths may lead into one folder (device and inode) during one scan.
  static constexpr unsigned kMaxPathsPerFolder = 8;

  /// Receives each selected file, and whether the walk followed a link that the file's own name holds.
  using Sink = std::function<void(std::shared_ptr<const platform::io::MpFile>, models::SourceLink)>;

  /// `baseLength` is the length of the upload base folder's path: a file's relative path is its path without
  /// that many leading characters and without the leading "/" left then. The patterns are kept by reference and
  /// must outlive the scanner.
  FolderScanner(std::size_t baseLength, const platform::Regex &include, const std::vector<platform::Regex> &excludes);

  /// Walks every folder below `folder` and hands to `sink` each regular file whose relative path matches the
  /// include pattern and none of the exclude patterns. Folders are opened whatever the length of their path. A
  /// folder that is gone or may not be entered is skipped silently, and so is an entry gone since it was listed
  /// or a link that leads nowhere or loops; throws platform::io::MpIOException "Cannot list the folder <folder>:
  /// <cause>." when a folder cannot be opened or read to its end for another reason or an entry it lists cannot
  /// be looked at, and UploadException naming the folder when one folder is entered through more than
  /// kMaxPathsPerFolder paths.
  void scan(const platform::io::MpFile &folder, const Sink &sink) const;

  /// `path` relative to a base folder whose path has `baseLength` characters.
  static std::string relativePath(std::string_view path, std::size_t baseLength);

  /// True when the relative path matches no exclude pattern.
  static bool notExcluded(std::string_view relative, const std::vector<platform::Regex> &excludes);

  /// True when `error`, the failure to reach a folder or file by its path, means that nothing there is to be
  /// uploaded: gone, no folder on the way, a link through too many links, or a folder this user may not enter.
  /// Any other failure (no descriptor left, an input/output error) would leave files out unseen.
  static bool holdsNothing(int error);

private:
  struct FolderId {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    friend bool operator==(const FolderId &, const FolderId &) = default;
  };

  struct FolderIdHash {
    std::size_t operator()(const FolderId &id) const noexcept;
  };
  /// The folders open on the way from the scan root to the current one, and how often each folder was entered.
  struct Walk {
    std::vector<FolderId> open;
    std::unordered_map<FolderId, unsigned, FolderIdHash> entries;
  };

  void scanFolder(const platform::io::MpFile &folder, Walk &walk, const Sink &sink) const;

  std::size_t baseLength_;
  const platform::Regex &include_;
  const std::vector<platform::Regex> &excludes_;
};

} // namespace cli::commands::impl::upload
