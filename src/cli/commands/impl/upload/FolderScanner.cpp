#include "cli/commands/impl/upload/FolderScanner.hpp"

#include "cli/exceptions/Exceptions.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/io/MpIOException.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace cli::commands::impl::upload {
namespace {

using platform::io::MpFile;

struct DirCloser {
  void operator()(DIR *dir) const noexcept { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

enum class EntryKind { Folder, File, Other };

struct Entry {
  std::string name;
  unsigned char type;
};

/// Whether the entry itself is a symbolic link; the listing answers unless it left the type unknown.
models::SourceLink linkOf(const Entry &entry, const MpFile &child) {
  if (entry.type == DT_LNK) {
    return models::SourceLink::Followed;
  }
  struct stat status {};
  return entry.type == DT_UNKNOWN && lstat(child.path().c_str(), &status) == 0 && S_ISLNK(status.st_mode)
             ? models::SourceLink::Followed
             : models::SourceLink::NotFollowed;
}

/// The entry's kind after following symbolic links. The listing's own type answers for plain folders and files,
/// so those are never queried again; only links and entries of unknown type cost a status query.
EntryKind kindOf(const Entry &entry, const MpFile &child) {
  switch (entry.type) {
  case DT_DIR:
    return EntryKind::Folder;
  case DT_REG:
    return EntryKind::File;
  case DT_LNK:
  case DT_UNKNOWN: {
    struct stat status {};
    if (stat(child.path().c_str(), &status) != 0) {
      return EntryKind::Other;
    }
    if (S_ISDIR(status.st_mode)) {
      return EntryKind::Folder;
    }
    return S_ISREG(status.st_mode) ? EntryKind::File : EntryKind::Other;
  }
  default:
    return EntryKind::Other;
  }
}

// A folder that is gone, is no folder, or may not be entered by this user or along this path (another user's
// private folder in the tree, a path through too many links) holds nothing to upload. Any other failure (no
// descriptor left, an input/output error) would leave its files out without a word, so it ends the upload.
bool holdsNothing(int error) {
  return error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM || error == ELOOP ||
         error == ENAMETOOLONG;
}

[[noreturn]] void throwCannotList(const MpFile &folder, int error) {
  throw platform::io::MpIOException(platform::LineText("Cannot list the folder ") + folder.path() + ": " +
                                    std::strerror(error) + ".");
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
    DirHandle dir(opendir(folder.path().c_str()));
    if (!dir) {
      const int error = errno;
      if (holdsNothing(error)) {
        return;
      }
      throwCannotList(folder, error);
    }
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
    errno = 0;
    while (const dirent *item = readdir(dir.get())) {
      const std::string_view name = item->d_name;
      if (name != "." && name != "..") {
        entries.push_back(Entry{std::string(name), item->d_type});
      }
      errno = 0;
    }
    if (errno != 0) {
      const int error = errno;
      walk.open.pop_back();
      throwCannotList(folder, error);
    }
  }

  for (const Entry &entry : entries) {
    auto child = std::make_shared<const MpFile>(folder.child(entry.name));
    switch (kindOf(entry, *child)) {
    case EntryKind::Folder:
      scanFolder(*child, walk, sink);
      break;
    case EntryKind::File: {
      const std::string relative = relativePath(child->path(), baseLength_);
      if (notExcluded(relative, excludes_) && include_.matches(relative)) {
        const models::SourceLink link = linkOf(entry, *child);
        sink(std::move(child), link);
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
