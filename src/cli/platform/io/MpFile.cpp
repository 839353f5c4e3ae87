/*
 * Wraps a path whose slashes are normalised and split into a parent and a name. Its type and size
 * come from stat on first use and are cached, each under its own mutex, until the object is
 * assigned a new path. The wrapper also creates missing folders one ancestor at a time and reads a
 * file as trimmed text under a byte limit.
 */
#include "cli/platform/io/MpFile.hpp"

#include "cli/platform/ControlCharacters.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/Utf8.hpp"
#include "cli/platform/io/BoundedRead.hpp"
#include "cli/platform/io/MpIOException.hpp"
#include "cli/platform/io/OwnDescriptor.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace cli::platform::io {

namespace {

// The system reads a path only up to its first NUL; a path holding one would make every call act on a shorter,
// different path. Such a path names nothing on disk: it does not exist, and nothing is made or opened for it.
bool reachable(const std::string &path) { return path.find('\0') == std::string::npos; }

// stat follows links, so a link reports its target. A socket or any other kind gives an empty
// list, for which isFile and isDirectory are false and exists is true.
std::vector<FileType> queryType(const std::string &path) {
  struct stat status {};
  if (!reachable(path) || ::stat(path.c_str(), &status) != 0) {
    return {FileType::NOT_EXISTS};
  }
  switch (status.st_mode & S_IFMT) {
  case S_IFBLK:
    return {FileType::BLOCK_DEVICE};
  case S_IFCHR:
    return {FileType::CHARACTER_DEVICE};
  case S_IFIFO:
    return {FileType::FIFO};
  case S_IFREG:
    return {FileType::FILE};
  case S_IFDIR:
    return {FileType::DIRECTORY};
  default:
    return {};
  }
}

bool contains(const std::vector<FileType> &types, FileType type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

} // namespace

MpFile::MpFile(std::string_view path) : path_(path) {
  // "a\\b/" becomes path "a/b", parent "a" and name "b". "/" becomes an empty path, and "/x" gets
  // an empty parent and the name "x".
  std::replace(path_.begin(), path_.end(), '\\', '/');
  while (!path_.empty() && path_.back() == '/') {
    path_.pop_back();
  }
  const std::size_t slash = path_.rfind('/');
  if (slash == std::string::npos) {
    name_ = path_;
  } else {
    parent_ = path_.substr(0, slash);
    name_ = path_.substr(slash + 1);
  }
}

// Only the path parts are copied, so the copy's caches start empty and it queries the disk again.
MpFile::MpFile(const MpFile &other) : path_(other.path_), parent_(other.parent_), name_(other.name_) {}

MpFile &MpFile::operator=(const MpFile &other) {
  if (this != &other) {
    path_ = other.path_;
    parent_ = other.parent_;
    name_ = other.name_;
    // scoped_lock takes both mutexes without a deadlock. The caches are cleared so that the
    // results for the old path are not reported for the new one.
    std::scoped_lock lock(typeMutex_, sizeMutex_);
    type_.reset();
    size_.reset();
  }
  return *this;
}

const std::vector<FileType> &MpFile::type() const {
  std::lock_guard lock(typeMutex_);
  // Later calls reuse the first answer, even if the entry changes on disk afterwards.
  if (!type_) {
    type_ = queryType(path_);
  }
  return *type_;
}

std::int64_t MpFile::size() const {
  std::lock_guard lock(sizeMutex_);
  if (!size_) {
    struct stat status {};
    // The size is cached as -1 when the path holds a NUL or stat fails.
    size_ = reachable(path_) && ::stat(path_.c_str(), &status) == 0 ? static_cast<std::int64_t>(status.st_size) : -1;
  }
  return *size_;
}

bool MpFile::isFile() const { return contains(type(), FileType::FILE); }

bool MpFile::isDirectory() const { return contains(type(), FileType::DIRECTORY); }

bool MpFile::exists() const { return !contains(type(), FileType::NOT_EXISTS); }

int MpFile::lookupError() const {
  struct stat status {};
  if (!reachable(path_)) {
    return ENOENT;
  }
  // errno is read right after the failed stat, before any other call can change it.
  return ::stat(path_.c_str(), &status) == 0 ? 0 : errno;
}

MpFile MpFile::child(std::string_view name) const {
  // A blank path yields the bare name, not "/name".
  if (unicode::isBlank(path_)) {
    return MpFile(name);
  }
  return MpFile(path_ + "/" + std::string(name));
}

void MpFile::mkdirs() const {
  // An existing entry of any kind, a file included, ends the work here.
  if (!reachable(path_) || exists()) {
    return;
  }
  // Ancestors are made first, recursively up to the first one that exists.
  if (!unicode::isBlank(parent_)) {
    const MpFile parent(parent_);
    if (!parent.exists()) {
      parent.mkdirs();
    }
  }
  // A failure shows when a file is then opened inside.
  ::mkdir(path_.c_str(), 0755);
}

std::string MpFile::readText(std::uint64_t maxBytes) const {
  if (reachable(path_) && namesStandardStreamClosedAtStart(path_)) {
    throwCannotOpen(path_, EBADF); // what reading the closed stream says, never an empty document
  }
  FileHandle file(reachable(path_) ? std::fopen(path_.c_str(), "rb") : nullptr);
  if (!file) {
    throw MpIOException(LineText("Cannot open file ") + path_ + ".");
  }
  std::optional<std::string> bytes;
  try {
    bytes = readAtMost(file.get(), maxBytes);
    // readAtMost returns what it read before a failed read, so the stream's error flag must be
    // checked here.
    if (std::ferror(file.get()) != 0) {
      throw std::runtime_error("Cannot read file `" + inlineName(path_) + "`. Error ocurred.");
    }
    if (bytes) {
      std::string text = decodeUtf8UpToNul(asBytes(*bytes));
      // The raw bytes are released before the replacing and trimming make further copies.
      bytes.reset();
      std::replace(text.begin(), text.end(), '\t', ' ');
      return std::string(unicode::trim(text));
    }
  } catch (const std::bad_alloc &) {
    throw;
  } catch (...) {
    throw MpIOException(LineText("Exception occurred while reading file ") + path_ + ".", std::current_exception());
  }
  // This line is reached only when readAtMost gave none, meaning the file held more than maxBytes.
  throw MpIOException(LineText("File ") + path_ + " is larger than " + byteCountText(maxBytes) + ".");
}

std::string MpFile::toString() const {
  return "File(name='" + name_ + "', path='" + path_ + "', isFile=" + (isFile() ? "true" : "false") +
         ", isDirectory=" + (isDirectory() ? "true" : "false") + ")";
}

} // namespace cli::platform::io
