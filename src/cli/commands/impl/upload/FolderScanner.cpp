#include "cli/commands/impl/upload/FolderScanner.hpp"

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/io/AnyLengthPath.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/platform/io/UniqueFd.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace cli::commands::impl::upload {
namespace {

using platform::io::MpFile;

struct DirCloser {
  void operator()(DIR *dir) const noexcept { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

enum class EntryKind { Folder, File, Other };

/// A listed entry as the scan takes it: its kind after following links, and whether its own name is a link.
struct Entry {
  std::string name;
  EntryKind kind = EntryKind::Other;
  models::SourceLink link = models::SourceLink::NotFollowed;
};

EntryKind kindOf(mode_t mode) {
  if (S_ISDIR(mode)) {
    return EntryKind::Folder;
  }
  return S_ISREG(mode) ? EntryKind::File : EntryKind::Other;
}

[[noreturn]] void throwCannotList(const MpFile &folder, int error) {
  throw platform::io::MpIOException(platform::LineText("Cannot list the folder ") + folder.path() + ": " +
                                    std::strerror(error) + ".");
}

/// The entry `name` that the listing of `folder` (open as `listing`) gave with `type`; none when it is gone since,
/// or is a link that leads nowhere (dangling, or looping). The listing's own type answers for plain folders and
/// files, so those are never queried again; only links and entries of unknown type cost a status query, made
/// relative to the listing, so no path length limits it. Any other failure to look at the entry would leave it
/// out unseen, so it ends the scan naming the folder.
std::optional<Entry> entryOf(const MpFile &folder, int listing, std::string name, unsigned char type) {
  Entry entry{std::move(name)};
  struct stat status {};
  switch (type) {
  case DT_DIR:
    entry.kind = EntryKind::Folder;
    return entry;
  case DT_REG:
    entry.kind = EntryKind::File;
    return entry;
  case DT_UNKNOWN:
    if (fstatat(listing, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      const int error = errno;
      if (error == ENOENT) {
        return std::nullopt;
      }
      throwCannotList(folder, error);
    }
    if (!S_ISLNK(status.st_mode)) {
      entry.kind = kindOf(status.st_mode);
      return entry;
    }
    break;
  case DT_LNK:
    break;
  default:
    return entry;
  }
  entry.link = models::SourceLink::Followed;
  if (fstatat(listing, entry.name.c_str(), &status, 0) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR || error == ELOOP) {
      return std::nullopt;
    }
    throwCannotList(folder, error);
  }
  entry.kind = kindOf(status.st_mode);
  return entry;
}

} // namespace

FolderScanner::FolderScanner(std::size_t baseLength, const platform::Regex &include,
                             const std::vector<platform::Regex> &excludes)
    : baseLength_(baseLength), include_(include), excludes_(excludes) {}

std::string FolderScanner::relativePath(std::string_view path, std::size_t baseLength) {
  std::string_view relative = path.substr(std::min(baseLength, path.size()));
  while (!relative.empty() && relative.front() == '/') {
    relative.remove_prefix(1);
  }
  return std::string(relative);
}

// Another user's private folder in the tree, or a path through too many links, is no failure of the upload; a
// path too long for one call is not among these, since folders are opened in pieces.
bool FolderScanner::holdsNothing(int error) {
  return error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM || error == ELOOP;
}

bool FolderScanner::notExcluded(std::string_view relative, const std::vector<platform::Regex> &excludes) {
  return std::none_of(excludes.begin(), excludes.end(),
                      [&](const platform::Regex &exclude) { return exclude.matches(relative); });
}

void FolderScanner::scan(const MpFile &folder, const Sink &sink) const {
  Walk walk;
  scanFolder(folder, walk, sink);
}

std::size_t FolderScanner::FolderIdHash::operator()(const FolderId &id) const noexcept {
  return std::hash<unsigned long long>()(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
}

void FolderScanner::scanFolder(const MpFile &folder, Walk &walk, const Sink &sink) const {
  std::vector<Entry> entries;
  {
    platform::io::UniqueFd opened(
        platform::io::openAnyLength(folder.path(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (!opened) {
      const int error = errno;
      if (holdsNothing(error)) {
        return;
      }
      throwCannotList(folder, error);
    }
    DirHandle dir(fdopendir(opened.get()));
    if (!dir) {
      throwCannotList(folder, errno);
    }
    opened.release(); // the listing owns it now
    struct stat status {};
    if (fstat(dirfd(dir.get()), &status) != 0) {
      throwCannotList(folder, errno);
    }
    const FolderId id{static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino)};
    if (std::find(walk.open.begin(), walk.open.end(), id) != walk.open.end()) {
      return;
    }
    // Links without a loop can still multiply the paths to one folder (each of n folders linking twice to the
    // next gives 2^n paths); a bound on the entries per folder keeps the scan linear in the real tree.
    if (++walk.entries[id] > kMaxPathsPerFolder) {
      throw exceptions::UploadException((platform::LineText("The folder `") + folder.path() +
                                         "` is reached through more than " + std::to_string(kMaxPathsPerFolder) +
                                         " different paths through links to folders; the upload stops here. "
                                         "Check the symbolic links below the upload folder."));
    }
    walk.open.push_back(id);
    std::vector<std::pair<std::string, unsigned char>> listed;
    errno = 0;
    while (const dirent *item = readdir(dir.get())) {
      const std::string_view name = item->d_name;
      if (name != "." && name != "..") {
        listed.emplace_back(std::string(name), item->d_type);
      }
      errno = 0;
    }
    if (errno != 0) {
      const int error = errno;
      walk.open.pop_back();
      throwCannotList(folder, error);
    }
    // Looked at while the listing is open, relative to it: the only descriptor the scan holds.
    for (auto &[name, type] : listed) {
      if (std::optional<Entry> entry = entryOf(folder, dirfd(dir.get()), std::move(name), type)) {
        entries.push_back(std::move(*entry));
      }
    }
  }

  for (const Entry &entry : entries) {
    auto child = std::make_shared<const MpFile>(folder.child(entry.name));
    switch (entry.kind) {
    case EntryKind::Folder:
      scanFolder(*child, walk, sink);
      break;
    case EntryKind::File: {
      const std::string relative = relativePath(child->path(), baseLength_);
      if (notExcluded(relative, excludes_) && include_.matches(relative)) {
        sink(std::move(child), entry.link);
      }
      break;
    }
    case EntryKind::Other:
      break;
    }
  }
  walk.open.pop_back();
}

} // namespace cli::commands::impl::upload
