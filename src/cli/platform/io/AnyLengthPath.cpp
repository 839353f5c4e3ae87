#include "cli/platform/io/AnyLengthPath.hpp"

#include "cli/platform/io/UniqueFd.hpp"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string_view>

namespace cli::platform::io {
namespace {

// The descriptor or failure of an open, kept across the closing of the folder it was opened in.
int keptAcrossClose(int fd, UniqueFd &folder) {
  const int error = errno;
  folder.reset();
  errno = error;
  return fd;
}

} // namespace

int openAnyLength(const std::string &path, int flags) {
  if (path.size() < PATH_MAX) {
    return ::open(path.c_str(), flags);
  }
  // Each piece ends at a slash, so it names whole entries; the folders on the way are only searched, as the
  // system searches them for a whole path, so they are opened for their place in the tree alone.
  UniqueFd folder;
  std::string_view rest = path;
  std::string piece;
  while (rest.size() >= PATH_MAX) {
    const std::string_view::size_type slash = rest.rfind('/', PATH_MAX - 1);
    if (slash == std::string_view::npos) {
      errno = ENAMETOOLONG; // one name longer than the system takes
      return -1;
    }
    piece.assign(rest.substr(0, slash == 0 ? 1 : slash));
    rest.remove_prefix(slash);
    while (!rest.empty() && rest.front() == '/') {
      rest.remove_prefix(1);
    }
    UniqueFd next(::openat(folder ? folder.get() : AT_FDCWD, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!next) {
      return keptAcrossClose(-1, folder);
    }
    folder = std::move(next);
  }
  piece.assign(rest.empty() ? std::string_view(".") : rest);
  return keptAcrossClose(::openat(folder ? folder.get() : AT_FDCWD, piece.c_str(), flags), folder);
}

} // namespace cli::platform::io
