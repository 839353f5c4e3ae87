#include "cli/platform/io/SafeFileWriter.hpp"

#include "cli/platform/io/MpIOException.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli::platform::io {
namespace {

// A name beside the target that no other writer uses: the process id and a counter, made sure by O_EXCL.
std::string temporaryName(const std::string &name) {
  static std::atomic<unsigned> counter{0}; // several writer threads share it
  static const std::string process = std::to_string(::getpid());
  // A long target name is shortened so the temporary name stays within the system's limit, at the start of a
  // UTF-8 character: a file system that takes only UTF-8 names refuses half a character.
  std::string::size_type kept = std::min<std::string::size_type>(name.size(), 200);
  while (kept > 0 && kept < name.size() && (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80) {
    --kept;
  }
  return "." + name.substr(0, kept) + ".parlento-" + process + "-" + std::to_string(counter.fetch_add(1));
}

// Reports now what a file system would otherwise report only when the file is closed (NFS and FUSE write back
// at close; a quota or a full disk may show only then), while the file has no name yet. Closing a second
// descriptor of the file runs the same flush as the last close, without syncing it to the disk.
int flushUnnamed(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    return errno;
  }
  return ::close(copy) == 0 ? 0 : errno;
}

// Writes all of `data` to the descriptor; returns 0 or the errno of the failure.
int writeAll(int fd, const char *data, std::size_t left) {
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return errno;
    }
    if (written == 0) {
      return EIO;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
}

// Gives the unnamed file `fd` the name `name` in `folder`; fails with EEXIST when the name is taken. Linking a
// descriptor directly needs a privilege that the /proc path does not, so whichever works first is kept.
int linkUnnamed(int fd, int folder, const char *name) {
  static std::atomic<bool> direct{true};
  if (direct.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", folder, name, AT_EMPTY_PATH) == 0) {
      return 0;
    }
    if (errno != ENOENT && errno != EPERM) {
      return errno;
    }
  }
  std::array<char, 40> byPath{};
  std::snprintf(byPath.data(), byPath.size(), "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, byPath.data(), folder, name, AT_SYMLINK_FOLLOW) == 0) {
    direct.store(false, std::memory_order_relaxed);
    return 0;
  }
  return errno;
}

// The permission bits a replaced regular file passes on; a folder there cannot be replaced by a file.
int adoptPermissions(int fd, int folder, const char *name) {
  struct stat existing {};
  if (::fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    return 0;
  }
  if (S_ISDIR(existing.st_mode)) {
    return EISDIR;
  }
  if (S_ISREG(existing.st_mode) && ::fchmod(fd, existing.st_mode & 01777) != 0) {
    return errno;
  }
  return 0;
}

// Most targets are new: taking the name only when it is free needs no look at the target first.
int placeUnnamed(int fd, int folder, const char *name) {
  int error = linkUnnamed(fd, folder, name);
  if (error != EEXIST) {
    return error;
  }
  if ((error = adoptPermissions(fd, folder, name)) != 0) {
    return error;
  }
  std::string temporary;
  do {
    temporary = temporaryName(name);
    error = linkUnnamed(fd, folder, temporary.c_str());
  } while (error == EEXIST);
  if (error != 0) {
    return error;
  }
  if (::renameat(folder, temporary.c_str(), folder, name) != 0) {
    error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
  }
  return error;
}

// The named file `name` in `folder`, opened without following a link planted at its name and only when it is the
// file identified by device and inode; -1 with errno set otherwise (ENOENT when something else stands there).
int openNamed(int folder, const std::string &name, dev_t device, ino_t inode, int flags) {
  UniqueFd found(::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!found || ::fstat(found.get(), &info) != 0) {
    return -1;
  }
  if (!S_ISREG(info.st_mode) || info.st_dev != device || info.st_ino != inode) {
    errno = ENOENT; // the file written is no longer there
    return -1;
  }
  return found.release();
}

// Gives a closed named file the permission bits `mode`. Its name is looked up once, without following a link,
// and the file found is changed through its descriptor's /proc path; where /proc is missing, through a
// descriptor opened to read (which needs a file that can be read).
int changePermissions(int folder, const std::string &name, dev_t device, ino_t inode, mode_t mode) {
  const UniqueFd found(openNamed(folder, name, device, inode, O_PATH));
  if (!found) {
    return errno;
  }
  std::array<char, 40> byPath{};
  std::snprintf(byPath.data(), byPath.size(), "/proc/self/fd/%d", found.get());
  if (::chmod(byPath.data(), mode) == 0) {
    return 0;
  }
  if (errno != ENOENT) {
    return errno;
  }
  const UniqueFd readable(openNamed(folder, name, device, inode, O_RDONLY | O_NONBLOCK | O_NOCTTY));
  if (!readable) {
    return errno;
  }
  return ::fchmod(readable.get(), mode) == 0 ? 0 : errno;
}

} // namespace

StagedFile SafeFileWriter::stage(int folder, const std::string &path, const Producer &produce) {
  return stage(folder, path, produce, Temporary::Unnamed);
}

StagedFile SafeFileWriter::stage(int folder, const std::string &path, const Producer &produce, Temporary kind) {
  StagedFile staged;
  if (kind == Temporary::Unnamed) {
    staged.file_ = UniqueFd(::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    // A file system without unnamed files says so in one of these ways.
    if (!staged.file_ && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      throwCannotOpen(path, errno);
    }
  }
  if (!staged.file_) {
    staged.folder_ = UniqueFd(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!staged.folder_) {
      throwCannotOpen(path, errno);
    }
    const std::string::size_type slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    int fd = -1;
    do {
      fd = staged.named_.create(folder, temporaryName(name));
    } while (fd < 0 && errno == EEXIST);
    if (fd < 0) {
      throwCannotOpen(path, errno);
    }
    staged.file_ = UniqueFd(fd);
  }
  produce([&](std::string_view piece) {
    if (const int error = writeAll(staged.file_.get(), piece.data(), piece.size()); error != 0) {
      throwWriteFailed(path, error);
    }
    staged.size_ += piece.size();
  });
  // Every failure of the content comes here, before the file has the target's name: a file system may report
  // one only when the file is closed (NFS and FUSE write back at close; a quota or a full disk may show only
  // then). An unnamed file keeps its descriptor until it is named, so it is flushed; a named one is closed.
  if (staged.named_.name().empty()) {
    if (const int error = flushUnnamed(staged.file_.get()); error != 0) {
      throwWriteFailed(path, error);
    }
    return staged;
  }
  struct stat made {};
  if (::fstat(staged.file_.get(), &made) != 0) {
    throwWriteFailed(path, errno);
  }
  staged.device_ = made.st_dev;
  staged.inode_ = made.st_ino;
  staged.mode_ = made.st_mode & 07777;
  if (const int error = staged.file_.close(); error != 0) {
    throwWriteFailed(path, error);
  }
  return staged;
}

void SafeFileWriter::commit(StagedFile staged, int folder, const std::string &name, const std::string &path) {
  if (name.find('\0') != std::string::npos) {
    throwCannotOpen(path, EINVAL);
  }
  int error = 0;
  if (staged.named_.name().empty()) {
    auto held = TemporaryFiles::lock();
    error = placeUnnamed(staged.file_.get(), folder, name.c_str());
  } else {
    // The replaced regular file's permission bits are set on the closed file; most often they are those it has.
    struct stat existing {};
    if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(existing.st_mode)) {
        throwCannotOpen(path, EISDIR);
      }
      const mode_t mode = existing.st_mode & 01777;
      if (S_ISREG(existing.st_mode) && mode != staged.mode_ &&
          (error = changePermissions(staged.folder_.get(), staged.named_.name(), staged.device_, staged.inode_,
                                     mode)) != 0) {
        throwCannotOpen(path, error);
      }
    }
    auto held = TemporaryFiles::lock();
    if (::renameat(staged.folder_.get(), staged.named_.name().c_str(), folder, name.c_str()) == 0) {
      staged.named_.release(held);
    } else {
      error = errno;
    }
  }
  if (error == 0) {
    return;
  }
  if (error != EXDEV) {
    throwCannotOpen(path, error);
  }
  // Staged on another file system than the target's (a mount between them): copied over, beside the target.
  UniqueFd reopened;
  if (!staged.file_) {
    reopened = UniqueFd(openNamed(staged.folder_.get(), staged.named_.name(), staged.device_, staged.inode_, O_RDONLY));
    if (!reopened) {
      throwWriteFailed(path, errno);
    }
  }
  const int source = reopened ? reopened.get() : staged.file_.get();
  StagedFile copy = stage(folder, path, [&](const Append &append) {
    std::array<char, 1 << 16> buffer{};
    for (off_t at = 0;;) {
      const ssize_t count = ::pread(source, buffer.data(), buffer.size(), at);
      if (count < 0 && errno == EINTR) {
        continue;
      }
      if (count < 0) {
        throwWriteFailed(path, errno);
      }
      if (count == 0) {
        return;
      }
      append(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
      at += count;
    }
  });
  reopened.reset();
  staged = {};
  commit(std::move(copy), folder, name, path);
}

void SafeFileWriter::write(const std::string &path, std::string_view content) {
  if (path.find('\0') != std::string::npos) {
    throwCannotOpen(path, EINVAL);
  }
  const std::string::size_type slash = path.rfind('/');
  const std::string folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // The folder is the one the user named: links on the way to it are followed, unlike a link at the target.
  const UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    throwCannotOpen(path, errno);
  }
  StagedFile staged = stage(folder.get(), path, [content](const Append &append) { append(content); });
  commit(std::move(staged), folder.get(), slash == std::string::npos ? path : path.substr(slash + 1), path);
}

} // namespace cli::platform::io
