#pragma once

#include "cli/platform/io/TemporaryFiles.hpp"
#include "cli/platform/io/UniqueFd.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cli::platform::io {

/// Content that is written but not yet in place: an unnamed file (or, where the file system has none, a hidden
/// temporary file that a signal removes). Dropping it leaves nothing behind.
class StagedFile {
public:
  StagedFile() = default;
  StagedFile(StagedFile &&) noexcept = default;
  StagedFile &operator=(StagedFile &&) noexcept = default;

  std::uint64_t size() const noexcept { return size_; }

private:
  friend class SafeFileWriter;
  UniqueFd file_;
  // The folder the file was made in, and its name there when it has one.
  UniqueFd folder_;
  TemporaryFiles::Entry named_;
  std::uint64_t size_ = 0;
};

/// Replaces a file as one step. The content goes to a file that nothing can see yet, on the target's file
/// system; every byte is checked, and only then is the file given the target's name. A failure leaves the
/// previous file as it was and nothing partial; a symbolic link at the target is replaced, never written
/// through. A regular file being replaced passes on its permission bits except set-user-ID and set-group-ID
/// (the content comes from elsewhere); a new file gets 0666 less the umask.
class SafeFileWriter {
public:
  /// Appends one piece of content to the file being written.
  using Append = std::function<void(std::string_view piece)>;
  /// Produces the content: calls `append` for each piece, in order.
  using Producer = std::function<void(const Append &append)>;

  /// Writes the content that `produce` hands over into a new file beside the folder `folder` holds open. `path`
  /// names the target in messages. Throws MpIOException "Cannot open file <path>." when no file can be made
  /// there and "Exception occurred while writing file <path>." when a write fails (also one that the file
  /// system reports only when the file is closed), each with the system's reason as cause; a failure thrown by
  /// `produce` is passed on.
  static StagedFile stage(int folder, const std::string &path, const Producer &produce);

  /// The kind of file stage makes: Unnamed where the file system allows, else Named; Named also on request.
  enum class Temporary { Unnamed, Named };
  /// As above, with the kind of file asked for.
  static StagedFile stage(int folder, const std::string &path, const Producer &produce, Temporary kind);

  /// Puts `staged` in place as `name` inside the folder `folder` holds open, replacing what is there. Throws
  /// MpIOException with the system's reason as cause: "Exception occurred while writing file <path>." when the
  /// file system reports a failure of the content (some report one only when the file is closed), "Cannot open
  /// file <path>." when the file cannot take the name (a folder there, a name too long). Every failure comes
  /// before the name is given; a failed commit may be tried again.
  static void commit(StagedFile &staged, int folder, const std::string &name, const std::string &path);

  /// Writes content to path, replacing any file there; the folder must exist. Fails as stage and commit do.
  static void write(const std::string &path, std::string_view content);
};

} // namespace cli::platform::io
