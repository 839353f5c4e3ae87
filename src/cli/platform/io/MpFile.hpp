#pragma once

#include "cli/platform/io/FileType.hpp"

#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli::platform::io {

/// A path in the file system with the questions and operations the program needs. The path is normalised on
/// construction (backslashes become "/", trailing "/" removed; nothing else). The entry's kind and size are
/// queried once, on first use, and kept for the object's lifetime; make a new MpFile for a fresh answer.
/// Relative paths are resolved against the process's current directory. A path holding a NUL byte names nothing:
/// it never exists, mkdirs() makes nothing for it and reading or writing it fails to open.
class MpFile {
public:
  /// Normalises `path`; touches nothing on disk and never fails.
  explicit MpFile(std::string_view path);
  /// A copy names the same path and queries the disk anew.
  MpFile(const MpFile &other);
  MpFile &operator=(const MpFile &other);

  /// The normalised path.
  const std::string &path() const noexcept { return path_; }
  /// The part of the path before its last "/"; empty when it holds none.
  const std::string &parent() const noexcept { return parent_; }
  /// The part of the path after its last "/"; the whole path when it holds none.
  const std::string &name() const noexcept { return name_; }

  /// The kind of the entry (following symbolic links): one value, none for a socket, [NOT_EXISTS] when the
  /// status query fails.
  const std::vector<FileType> &type() const;
  /// The size in bytes, -1 when the status query fails.
  std::int64_t size() const;
  bool isFile() const;
  bool isDirectory() const;
  bool exists() const;
  /// The system's reason why the entry cannot be looked at (following symbolic links), or 0 when it can. ENOENT and
  /// ENOTDIR say that nothing is there; any other reason (a folder on the way that may not be searched, an
  /// input/output error) says nothing of whether it is. Asks anew on every call; ENOENT for a path holding NUL.
  int lookupError() const;

  /// The file `name` inside this path (`name` alone when this path is blank), normalised.
  MpFile child(std::string_view name) const;
  /// Creates this directory and its missing ancestors, outermost first; reports nothing.
  void mkdirs() const;
  /// The whole file as text: decoded as UTF-8 up to the first zero byte (malformed sequences become U+FFFD),
  /// tabs replaced by spaces, surrounding whitespace removed. Throws MpIOException, also "File <path> is larger
  /// than <limit>." as soon as the file yields more than `maxBytes` bytes (the rest is never read), and "Cannot open
  /// file <path>." with the cause "Bad file descriptor" for a standard stream the process began without.
  std::string readText(std::uint64_t maxBytes = kNoLimit) const;
  static constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

  /// "File(name='<name>', path='<path>', isFile=<bool>, isDirectory=<bool>)".
  std::string toString() const;

private:
  std::string path_;
  std::string parent_;
  std::string name_;
  mutable std::mutex typeMutex_;
  mutable std::optional<std::vector<FileType>> type_;
  mutable std::mutex sizeMutex_;
  mutable std::optional<std::int64_t> size_;
};

} // namespace cli::platform::io
