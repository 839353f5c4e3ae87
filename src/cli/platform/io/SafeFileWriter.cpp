#include "cli/platform/io/SafeFileWriter.hpp"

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

// How often a name is tried when each one tried is taken, and how often a call interrupted again and again is
// repeated. Either is a rare accident that a second try mends; a file system that answers so every time ends
// the file with its last answer. Both loops are short enough that a signal ending the process waits for them.
constexpr int kNameAttempts = 100;
constexpr int kInterruptedAttempts = 100;

// The permission bits of a new file: 0666 less the umask. A named temporary file is made for its owner alone,
// so a new file's bits are set at its commit from the umask, read once before any thread starts: reading it
// means setting it, which would change the files other threads make meanwhile. Nothing changes it later.
const mode_t kNewFileMode = [] {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}();

// Reports now what a file system would otherwise report only when the file is closed (NFS and FUSE write back
// at close; a quota or a full disk may show only then), while the file has no name yet. Closing a second
// descriptor of the file runs the same flush as the last close, without syncing it to the disk.
int flushStaged(int fd) {
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    return errno;
  }
  return ::close(copy) == 0 ? 0 : errno;
}

// Writes all of `data` to the descriptor; returns 0 or the errno of the failure.
int writeAll(int fd, const char *data, std::size_t left) {
  int interrupted = 0;
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR && ++interrupted < kInterruptedAttempts) {
        continue;
      }
      return errno;
    }
    if (written == 0) {
      return EIO;
    }
    interrupted = 0;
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
// is replaced through a temporary name; its permission bits are passed on.
int placeUnnamed(int fd, int folder, const char *name) {
  int error = linkUnnamed(fd, folder, name);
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
      ::fchmod(fd, existing.st_mode & 01777) != 0) {
    return errno;
  }
  std::string temporary;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    temporary = temporaryName(name);
    if ((error = linkUnnamed(fd, folder, temporary.c_str())) != EEXIST) {
      break;
    }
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

// Produces the content of the file `source` holds open, from its start.
SafeFileWriter::Producer copyOf(int source, const std::string &path) {
  return [source, &path](const SafeFileWriter::Append &append) {
    std::array<char, 1 << 16> buffer{};
    int interrupted = 0;
    for (off_t at = 0;;) {
      const ssize_t count = ::pread(source, buffer.data(), buffer.size(), at);
      if (count < 0 && errno == EINTR && ++interrupted < kInterruptedAttempts) {
        continue;
      }
      if (count < 0) {
        throwWriteFailed(path, errno);
      }
      if (count == 0) {
        return;
      }
      interrupted = 0;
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
    staged.folder_ = UniqueFd(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!staged.folder_) {
      throwCannotOpen(path, errno);
    }
    const std::string name = entryNameOf(path);
    int fd = -1;
    for (int attempt = 0; attempt < kNameAttempts && fd < 0; ++attempt) {
      if ((fd = staged.named_.create(folder, temporaryName(name))) < 0 && errno != EEXIST) {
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
  produce([&](std::string_view piece) {
    if (const int error = writeAll(staged.file_.get(), piece.data(), piece.size()); error != 0) {
      throwWriteFailed(path, error);
    }
    staged.size_ += piece.size();
  });
  // Every failure of the content comes here, before the file has the target's name: a file system may report
  // one only when the file is closed (NFS and FUSE write back at close; a quota or a full disk may show only
  // then). The file keeps its descriptor until it is in place, so a second one is closed.
  if (const int error = flushStaged(staged.file_.get()); error != 0) {
    throwWriteFailed(path, error);
  }
  return staged;
}

int SafeFileWriter::place(StagedFile &staged, int folder, const std::string &name) {
  if (staged.named_.name().empty()) {
    auto held = TemporaryFiles::lock();
    return placeUnnamed(staged.file_.get(), folder, name.c_str());
  }
  // The bits are set through the descriptor held: no name is looked up for it, and a file its owner may not
  // read (made under a umask of 0777) takes them as well.
  mode_t mode = kNewFileMode;
  struct stat existing {};
  if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      return EISDIR;
    }
    if (S_ISREG(existing.st_mode)) {
      mode = existing.st_mode & 01777;
    }
  }
  if (mode != staged.mode_) {
    if (::fchmod(staged.file_.get(), mode) != 0) {
      return errno;
    }
    staged.mode_ = mode;
  }
  auto held = TemporaryFiles::lock();
  const char *temporary = staged.named_.name().c_str();
  int error = stillThere(staged.folder_.get(), temporary, staged.device_, staged.inode_);
  if (error == 0 && ::renameat(staged.folder_.get(), temporary, folder, name.c_str()) != 0) {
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
