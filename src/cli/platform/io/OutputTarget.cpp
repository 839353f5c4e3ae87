#include "cli/platform/io/OutputTarget.hpp"

#include "cli/platform/SignalThread.hpp"
#include "cli/platform/StandardOutput.hpp"
#include "cli/platform/Tools.hpp"
#include "cli/platform/io/InterruptedCall.hpp"
#include "cli/platform/io/MpFile.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/platform/io/OwnDescriptor.hpp"
#include "cli/platform/io/PathParts.hpp"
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

// Writes all of `content` to `fd` in pieces; a write interrupted too often in a row fails with EINTR. The file size
// limit, and a closed pipe when `held` says so, fail the write (EFBIG, EPIPE) instead of ending the process.
void writeInto(int fd, const std::string &path, std::string_view content, SignalThread::Held held) {
  const SignalThread::SelfSentSignalsHeld signalsHeld(held);
  while (!content.empty()) {
    const ssize_t written = retryInterrupted(
        [&] { return ::write(fd, content.data(), std::min(content.size(), OutputTarget::kPieceBytes)); });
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
  // What the process printed before comes before the content, as on the terminal. Its standard output is pushed
  // through StandardOutput, which notes a failure with its cause: std::cout writes into the same C stream, and
  // the C library's own flush of it would leave only the stream's error mark, without a reason.
  StandardOutput::flush();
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
