#include "cli/platform/io/SafeFileWriter.hpp"

#include "cli/platform/io/InterruptedCall.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/platform/io/PathParts.hpp"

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

// How often a name is tried when each one tried is taken: a rare accident that a second try mends; a file system
// that answers so every time ends the file with its last answer, soon enough that a signal ending the process
// waits for it. A call interrupted again and again is bounded alike (retryInterrupted).
constexpr int kNameAttempts = 100;

// The permission bits of a new file where no create gives them: 0666 less the umask, read once before any thread
// starts (reading it means setting it, which would change the files other threads make meanwhile). Only a named
// file narrowed for a file that is gone by its commit takes them. Nothing changes the umask later.
const mode_t kNewFileMode = [] {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}();

// A file system that keeps no permission bits refuses to change them in one of these ways: a FUSE FAT mount with
// ENOSYS, the kernel's vfat with EPERM (for bits it cannot store), others with EOPNOTSUPP (ENOTSUP). Said of a
// file the process has just made, EPERM cannot mean that it belongs to someone else.
bool keepsNoBits(int error) {
  switch (error) {
  case ENOSYS:
  case EPERM:
  case EOPNOTSUPP:
#if ENOTSUP != EOPNOTSUPP
  case ENOTSUP:
#endif
    return true;
  default:
    return false;
  }
}

// Gives the file the process has just made the permission bits `mode`; 0, also where the file system keeps no
// bits, or the errno of the failure.
int setBits(int fd, mode_t mode) { return ::fchmod(fd, mode) == 0 || keepsNoBits(errno) ? 0 : errno; }

// Writes all of `data` to the descriptor; returns 0 or the errno of the failure.
int writeAll(int fd, const char *data, std::size_t left) {
  while (left > 0) {
    const ssize_t written = retryInterrupted([&] { return ::write(fd, data, left); });
    if (written < 0) {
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

// Whether `name` in `folder` is, itself and not through a link, the file identified by device and inode; 0 when
// it is, else ENOENT (the file written is no longer there) or the errno of the look.
int stillThere(int folder, const char *name, dev_t device, ino_t inode) {
  struct stat found {};
  if (::fstatat(folder, name, &found, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno;
  }
  return S_ISREG(found.st_mode) && found.st_dev == device && found.st_ino == inode ? 0 : ENOENT;
}

// Most targets are new: taking the name only when it is free needs no look at the target first. A target there
// is replaced through a temporary name; its permission bits are passed on. Each link is made under the lock, so
// a signal never leaves a temporary name behind, and the lock is taken anew for each name tried: a signal that
// ends the process waits for one try at most.
int placeUnnamed(int fd, int folder, const char *name) {
  int error = 0;
  {
    auto held = TemporaryFiles::lock();
    error = linkUnnamed(fd, folder, name);
  }
  if (error != EEXIST) {
    return error;
  }
  struct stat existing {};
  struct stat written {};
  if (::fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    existing.st_mode = 0; // gone meanwhile: a new file
  }
  if (S_ISDIR(existing.st_mode)) {
    return EISDIR;
  }
  if (::fstat(fd, &written) != 0) {
    return errno;
  }
  if (S_ISREG(existing.st_mode) && (existing.st_mode & 01777) != (written.st_mode & 07777) &&
      (error = setBits(fd, existing.st_mode & 01777)) != 0) {
    return error;
  }
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string temporary = temporaryName(name);
    auto held = TemporaryFiles::lock();
    if ((error = linkUnnamed(fd, folder, temporary.c_str())) == EEXIST) {
      continue; // nothing was made: nothing to remove
    }
    if (error != 0) {
      return error;
    }
    error = stillThere(folder, temporary.c_str(), written.st_dev, written.st_ino);
    if (error == ENOENT) {
      return error; // what stands at the name now is another process's
    }
    if (error == 0 && ::renameat(folder, temporary.c_str(), folder, name) != 0) {
      error = errno;
    }
    if (error != 0) {
      ::unlinkat(folder, temporary.c_str(), 0);
    }
    return error;
  }
  return error;
}

// Produces the content of the file `source` holds open, from its start.
SafeFileWriter::Producer copyOf(int source, const std::string &path) {
  return [source, &path](const SafeFileWriter::Append &append) {
    std::array<char, 1 << 16> buffer{};
    for (off_t at = 0;;) {
      const ssize_t count = retryInterrupted([&] { return ::pread(source, buffer.data(), buffer.size(), at); });
      if (count < 0) {
        throwWriteFailed(path, errno);
      }
      if (count == 0) {
        return;
      }
      append(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
      at += count;
    }
  };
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
    const std::string name = entryNameOf(path);
    // A new file is made as a plain create makes it: the umask and a default ACL of the folder give its bits,
    // which it keeps, so its content is never more readable than the file it becomes. One made in place of a
    // regular file (or of what cannot be looked at) is readable by its owner at most, and by no one the old bits
    // keep out, until its commit gives it the old bits.
    struct stat existing {};
    mode_t mode = 0666;
    if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 ? S_ISREG(existing.st_mode)
                                                                             : errno != ENOENT) {
      mode = S_ISREG(existing.st_mode) ? existing.st_mode & 0600 : 0600;
      staged.narrowed_ = true;
    }
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
      if ((fd = staged.named_.create(folder, temporaryName(name), mode)) < 0 && errno != EEXIST) {
        break;
      }
    }
    if (fd < 0) {
      throwCannotOpen(path, errno);
    }
    staged.file_ = UniqueFd(fd);
    struct stat made {};
    if (::fstat(fd, &made) != 0) {
      throwCannotOpen(path, errno);
    }
    staged.device_ = made.st_dev;
    staged.inode_ = made.st_ino;
    staged.mode_ = made.st_mode & 07777;
  }
  staged.copy_ = UniqueFd(::fcntl(staged.file_.get(), F_DUPFD_CLOEXEC, 0));
  if (!staged.copy_) {
    throwCannotOpen(path, errno);
  }
  produce([&](std::string_view piece) {
    if (const int error = writeAll(staged.file_.get(), piece.data(), piece.size()); error != 0) {
      throwWriteFailed(path, error);
    }
    staged.size_ += piece.size();
  });
  // Every failure of the content comes here, before the file has the target's name: a file system may report
  // one only when the file is closed (NFS and FUSE write back at close; a quota or a full disk may show only
  // then). The file keeps its descriptor until it is in place, so the copy is closed: that runs the same flush
  // as the last close, without syncing the file to the disk.
  if (const int error = staged.copy_.close(); error != 0) {
    throwWriteFailed(path, error);
  }
  return staged;
}

int SafeFileWriter::place(StagedFile &staged, int folder, const std::string &name) {
  if (staged.named_.name().empty()) {
    return placeUnnamed(staged.file_.get(), folder, name.c_str());
  }
  // A regular file there passes on its bits (one that came after the file was staged as well); a new file keeps
  // those it was made with, unless they were narrowed for a file that is gone now. The bits are set through the
  // descriptor held: no name is looked up for it, and a file its owner may not read (made under a umask of
  // 0777) takes them as well.
  mode_t mode = staged.narrowed_ ? kNewFileMode : staged.mode_;
  struct stat existing {};
  if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) {
      return errno;
    }
  } else if (S_ISDIR(existing.st_mode)) {
    return EISDIR;
  } else if (S_ISREG(existing.st_mode)) {
    mode = existing.st_mode & 01777;
  }
  if (mode != staged.mode_) {
    if (const int error = setBits(staged.file_.get(), mode); error != 0) {
      return error;
    }
    staged.mode_ = mode;
  }
  auto held = TemporaryFiles::lock();
  const char *temporary = staged.named_.name().c_str();
  const int from = staged.named_.folder(held);
  int error = stillThere(from, temporary, staged.device_, staged.inode_);
  if (error == 0 && ::renameat(from, temporary, folder, name.c_str()) != 0) {
    error = errno;
  } else if (error == 0 || error == ENOENT) {
    // In place, or what stands at the temporary name is not the file written: nothing there is the writer's
    // to remove.
    staged.named_.release(held);
  }
  return error;
}

void SafeFileWriter::commit(StagedFile staged, int folder, const std::string &name, const std::string &path) {
  if (name.find('\0') != std::string::npos) {
    throwCannotOpen(path, EINVAL);
  }
  int error = place(staged, folder, name);
  if (error == EXDEV) {
    // Staged on another file system than the target's (a mount between them): copied over, once, beside the
    // target. A file system that refuses that rename too refuses every one.
    StagedFile copy = stage(folder, path, copyOf(staged.file_.get(), path));
    staged = {};
    error = place(copy, folder, name);
  }
  if (error != 0) {
    throwCannotOpen(path, error);
  }
}

void SafeFileWriter::write(const std::string &path, std::string_view content) {
  if (path.find('\0') != std::string::npos) {
    throwCannotOpen(path, EINVAL);
  }
  const std::string folderPath = folderPathOf(path);
  // The folder is the one the user named: links on the way to it are followed, unlike a link at the target.
  const UniqueFd folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    throwCannotOpen(path, errno);
  }
  StagedFile staged = stage(folder.get(), path, [content](const Append &append) { append(content); });
  commit(std::move(staged), folder.get(), entryNameOf(path), path);
}

} // namespace cli::platform::io
