#include "cli/commands/impl/download/SafeFileWriter.hpp"

#include "cli/platform/io/MpIOException.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace cli::commands::impl::download {
namespace {

using platform::io::MpIOException;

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
  static unsigned counter = 0; // the program writes from one thread only
  static const std::string process = std::to_string(::getpid());
  // A long target name is shortened so the temporary name stays within the system's limit.
  return folder + "." + name.substr(0, 200) + ".parlento-" + process + "-" + std::to_string(counter++) +
         (attempt > 0 ? "-" + std::to_string(attempt) : std::string());
}

} // namespace

void SafeFileWriter::write(const std::string &path, std::string_view content) {
  const std::string::size_type slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

  // A regular file being replaced keeps its permission bits; a new name gets 0666 less the umask, as any
  // newly created file does.
  struct stat existing {};
  const bool replacing = ::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

  std::string temporaryPath;
  int descriptor = -1;
  for (unsigned attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
    temporaryPath = temporaryName(folder, name, attempt);
    descriptor = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0 && errno != EEXIST) {
      break;
    }
  }
  UniqueFd fd(descriptor);
  if (fd.get() < 0) {
    throw MpIOException("Cannot open file " + path + ".");
  }
  TemporaryName temporary(temporaryPath);
  if (replacing && ::fchmod(fd.get(), existing.st_mode & 07777) != 0) {
    failWriting(path, errno);
  }

  const char *data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(fd.get(), data, left);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      failWriting(path, errno);
    }
    if (written == 0) {
      failWriting(path, EIO);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  if (const int error = fd.close(); error != 0) {
    failWriting(path, error);
  }
  if (::rename(temporary.name().c_str(), path.c_str()) != 0) {
    failWriting(path, errno);
  }
  temporary.release();
}

} // namespace cli::commands::impl::download
