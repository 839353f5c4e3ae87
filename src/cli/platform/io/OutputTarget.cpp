#include "cli/platform/io/OutputTarget.hpp"

#include "cli/platform/SignalThread.hpp"
#include "cli/platform/Tools.hpp"
#include "cli/platform/io/MpFile.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/platform/io/SafeFileWriter.hpp"
#include "cli/platform/io/UniqueFd.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace cli::platform::io {
namespace {

std::string folderPathOf(const std::string &path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string entryNameOf(const std::string &path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> readLinkText(const std::string &path) {
  std::array<char, 4096> text{};
  const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
  if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
    return std::nullopt;
  }
  return std::string(text.data(), static_cast<std::size_t>(length));
}

bool isNumber(std::string_view text) {
  return !text.empty() && text.size() < 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether `folder`, a resolved path, is this process's descriptor folder: /proc/<pid>/fd or, reached through
// /proc/thread-self, /proc/<pid>/task/<tid>/fd.
bool isOwnDescriptorFolder(const std::string &folder) {
  const std::optional<std::string> self = readLinkText("/proc/self");
  if (!self || !isNumber(*self)) {
    return false;
  }
  const std::string own = "/proc/" + *self;
  if (folder == own + "/fd") {
    return true;
  }
  const std::string task = own + "/task/";
  if (folder.compare(0, task.size(), task) != 0 || folder.size() < task.size() + 4 ||
      folder.compare(folder.size() - 3, 3, "/fd") != 0) {
    return false;
  }
  return isNumber(std::string_view(folder).substr(task.size(), folder.size() - 3 - task.size()));
}

// The descriptor `path` names when it is one of this process's own: an entry of its descriptor folder, the folder
// reached as the system reaches it (/dev/fd/N, /proc/self/fd/N), or a link of the system's in /dev to one
// (/dev/stdout, /dev/stderr). A link anywhere else is a file's business: replaced, never followed.
std::optional<int> ownDescriptor(const std::string &path, bool viaDevices = true) {
  const UniqueFd folder(::open(folderPathOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    return std::nullopt;
  }
  const std::optional<std::string> resolved = readLinkText("/proc/self/fd/" + std::to_string(folder.get()));
  if (!resolved) {
    return std::nullopt;
  }
  const std::string name = entryNameOf(path);
  if (isOwnDescriptorFolder(*resolved)) {
    return isNumber(name) ? std::optional<int>(std::stoi(name)) : std::nullopt;
  }
  struct stat entry {};
  if (!viaDevices || *resolved != "/dev" || ::lstat(path.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) {
    return std::nullopt;
  }
  const std::optional<std::string> target = readLinkText(path);
  if (!target || target->empty()) {
    return std::nullopt;
  }
  return ownDescriptor(target->front() == '/' ? *target : "/dev/" + *target, false);
}

// Writes all of `content` to `fd` in pieces. The file size limit, and a closed pipe when `held` says so, fail
// the write (EFBIG, EPIPE) instead of ending the process.
void writeInto(int fd, const std::string &path, std::string_view content, SignalThread::Held held) {
  const SignalThread::SelfSentSignalsHeld signalsHeld(held);
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), std::min(content.size(), OutputTarget::kPieceBytes));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      throwWriteFailed(path, errno);
    }
    if (written == 0) {
      throwWriteFailed(path, EIO);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
}

void intoDescriptor(int fd, const std::string &path, std::string_view content) {
  if (standardStreamWasClosed(fd)) {
    // The process began without this stream: what stands there is the /dev/null put in its place, a stand-in
    // that keeps later files off the descriptor, not an output the user gave.
    throwCannotOpen(path, EBADF);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0) {
    throwCannotOpen(path, errno);
  }
  if ((flags & O_ACCMODE) == O_RDONLY) {
    throwCannotOpen(path, EBADF); // opened for reading only: writing it would take a right it was not given
  }
  // What the process printed before comes before the content, as on the terminal.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  // A reader of the process's own standard output or error that quits ends the run as it ends any command that
  // prints there: by SIGPIPE, with nothing more said. Any other descriptor was named as a file is.
  const bool standardOutput = fd == STDOUT_FILENO || fd == STDERR_FILENO;
  writeInto(fd, path, content,
            standardOutput ? SignalThread::Held::SizeLimitOnly : SignalThread::Held::ClosedPipeAndSizeLimit);
}

void replaceAsOneStep(const std::string &path, std::string_view content) {
  // The folder is the one the user named: links on the way to it are followed, unlike a link at the target.
  const UniqueFd folder(::open(folderPathOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) {
    throwCannotOpen(path, errno);
  }
  StagedFile staged = SafeFileWriter::stage(folder.get(), path, [content](const SafeFileWriter::Append &append) {
    for (std::string_view rest = content; !rest.empty();) {
      const std::string_view piece = rest.substr(0, OutputTarget::kPieceBytes);
      append(piece);
      rest.remove_prefix(piece.size());
    }
  });
  SafeFileWriter::commit(std::move(staged), folder.get(), entryNameOf(path), path);
}

} // namespace

void OutputTarget::store(const std::string &path, std::string_view content) {
  if (path.find('\0') != std::string::npos) {
    throwCannotOpen(path, EINVAL);
  }
  if (const MpFile file(path); !file.parent().empty()) {
    MpFile(file.parent()).mkdirs();
  }
  if (const std::optional<int> descriptor = ownDescriptor(path)) {
    intoDescriptor(*descriptor, path, content);
    return;
  }
  struct stat entry {};
  if (::lstat(path.c_str(), &entry) != 0 || S_ISREG(entry.st_mode) || S_ISLNK(entry.st_mode)) {
    replaceAsOneStep(path, content);
    return;
  }
  if (S_ISDIR(entry.st_mode)) {
    throwCannotOpen(path, EISDIR);
  }
  if (S_ISSOCK(entry.st_mode)) {
    throwCannotOpen(path, ENXIO); // what opening one says
  }
  if (!S_ISFIFO(entry.st_mode) && !S_ISCHR(entry.st_mode)) {
    throwCannotOpen(path, ENOTSUP); // a block device: a reply is no disk image
  }
  // Waits for a reader, as a shell's redirection does. Not truncated: a pipe or device has nothing to cut.
  UniqueFd special(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
  if (!special) {
    throwCannotOpen(path, errno);
  }
  if (::fstat(special.get(), &entry) != 0 || !(S_ISFIFO(entry.st_mode) || S_ISCHR(entry.st_mode))) {
    // Exchanged for a file since it was looked at: a file is replaced, never written in place.
    special.reset();
    replaceAsOneStep(path, content);
    return;
  }
  writeInto(special.get(), path, content, SignalThread::Held::ClosedPipeAndSizeLimit);
  if (const int error = special.close(); error != 0) {
    throwWriteFailed(path, error);
  }
}

} // namespace cli::platform::io
