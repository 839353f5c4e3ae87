#include "cli/commands/impl/download/SafeFileWriter.hpp"

#include "cli/platform/io/MpIOException.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

mode_t modeForNewFile() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

} // namespace

void SafeFileWriter::write(const std::string &path, std::string_view content) {
  const std::string::size_type slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

  // A long target name is shortened in the temporary name so the name stays within the system's limit.
  std::string pattern = folder + "." + name.substr(0, 200) + ".parlento-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  UniqueFd fd(::mkstemp(buffer.data()));
  if (fd.get() < 0) {
    throw MpIOException("Cannot open file " + path + ".");
  }
  TemporaryName temporary(std::string(buffer.data()));

  // Keep the permission bits of a regular file being replaced; a link or a new name gets the default.
  struct stat existing {};
  const mode_t mode = ::lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) ? (existing.st_mode & 07777)
                                                                                         : modeForNewFile();
  if (::fchmod(fd.get(), mode) != 0) {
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
