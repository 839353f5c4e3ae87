#include "cli/platform/io/SafeFileWriter.hpp"

#include "cli/platform/io/MpIOException.hpp"
#include "cli/platform/io/TemporaryFiles.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace cli::platform::io {
namespace {

using cli::platform::io::MpIOException;

// Owns a descriptor; close() reports the result, the destructor only cleans up.
class UniqueFd {
public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd &) = delete;
  UniqueFd &operator=(const UniqueFd &) = delete;
  ~UniqueFd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int get() const noexcept { return fd_; }
  // Closes the descriptor; returns 0 or the errno of a failed close.
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

private:
  int fd_;
};

// Removes the temporary file unless the rename took it over.
class TemporaryName {
public:
  explicit TemporaryName(std::string name) : name_(std::move(name)) {}
  TemporaryName(const TemporaryName &) = delete;
  TemporaryName &operator=(const TemporaryName &) = delete;
  ~TemporaryName() {
    if (!released_) {
      ::unlink(name_.c_str());
    }
  }
  const std::string &name() const noexcept { return name_; }
  void release() noexcept { released_ = true; }

private:
  std::string name_;
  bool released_ = false;
};

[[noreturn]] void failWriting(const std::string &path, int error) {
  throw MpIOException("Exception occurred while writing file " + path,
                      std::make_exception_ptr(std::runtime_error(std::strerror(error))));
}

// A name beside the target that no other writer uses: the process id and a counter, made sure by O_EXCL.
std::string temporaryName(const std::string &folder, const std::string &name, unsigned attempt) {
  static std::atomic<unsigned> counter{0}; // several writer threads share it
  static const std::string process = std::to_string(::getpid());
  // A long target name is shortened so the temporary name stays within the system's limit.
  return folder + "." + name.substr(0, 200) + ".parlento-" + process + "-" + std::to_string(counter.fetch_add(1)) +
         (attempt > 0 ? "-" + std::to_string(attempt) : std::string());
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

} // namespace

void SafeFileWriter::write(const std::string &path, std::string_view content) {
  write(path, [content](const Append &append) { append(content); });
}

void SafeFileWriter::write(const std::string &path, const Producer &produce) {
  TemporaryFiles::installSignalCleanup();
  const std::string::size_type slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

  std::string temporaryPath;
  std::optional<TemporaryFiles::Entry> registered;
  int descriptor = -1;
  for (unsigned attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    temporaryPath = temporaryName(folder, name, attempt);
    // Known to the signal cleanup before it exists, so no moment leaves it behind.
    registered.reset();
    registered.emplace(temporaryPath);
    descriptor = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST) {
      break;
    }
  }
  UniqueFd fd(descriptor);
  if (fd.get() < 0) {
    registered.reset();
    throw MpIOException("Cannot open file " + path + ".");
  }
  TemporaryName temporary(temporaryPath);

  produce([&](std::string_view piece) {
    if (const int error = writeAll(fd.get(), piece.data(), piece.size()); error != 0) {
      failWriting(path, error);
    }
  });
  if (const int error = fd.close(); error != 0) {
    failWriting(path, error);
  }
  // Most targets are new: taking the name only when it is free needs no look at the target first. A file
  // already there (or a file system without this kind of rename) takes the longer way, in which a regular
  // file being replaced keeps its permission bits; a new name keeps 0666 less the umask, as any newly
  // created file does.
  if (::renameat2(AT_FDCWD, temporary.name().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
        ::chmod(temporary.name().c_str(), existing.st_mode & 07777) != 0) {
      failWriting(path, errno);
    }
    if (::rename(temporary.name().c_str(), path.c_str()) != 0) {
      failWriting(path, errno);
    }
  }
  temporary.release();
}

} // namespace cli::platform::io
