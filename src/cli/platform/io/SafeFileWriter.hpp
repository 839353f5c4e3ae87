#pragma once

#include "cli/platform/io/TemporaryFiles.hpp"
#include "cli/platform/io/UniqueFd.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace cli::platform::io {

/// Content that is written but not yet in place: an unnamed file (or, where the file system has none, a hidden
/// temporary file that a signal removes: for a new file made as a plain create makes it, the bits the file
/// keeps; in place of a regular file, readable by its owner at most and by no one its old bits would not let
/// read). Its content is whole: every failure of it came while it was staged. Dropping it leaves nothing behind.
class StagedFile {
public:
  StagedFile() = default;
  StagedFile(StagedFile &&) noexcept = default;
  StagedFile &operator=(StagedFile &&) noexcept = default;

  std::uint64_t size() const noexcept { return size_; }

  /// The descriptors a file holds at most while it is staged: its own and a copy of it, whose close reports
  /// what the file system reports only at close; a named one also the temporary-file registry's copy of its
  /// folder.
  static constexpr std::size_t kMostDescriptors = 3;
  /// The descriptors it holds now: once staged, an unnamed file its own; a named one its own and its folder's.
  std::size_t descriptors() const noexcept {
    return (file_ ? 1U : 0U) + (copy_ ? 1U : 0U) + (named_.name().empty() ? 0U : 1U);
  }

private:
  friend class SafeFileWriter;
  // Held open until the file is in place: its permission bits are set through it, and a named one is known
  // again at its name by device and inode.
  UniqueFd file_;
  // Taken with the file, so that running out of descriptors is a failure to open it, and closed once the
  // content is written.
  UniqueFd copy_;
  // A named file's name in the folder it was made in; what it is; the permission bits it has; and whether
  // those were narrowed for a file it replaces (else they are a new file's).
  TemporaryFiles::Entry named_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  mode_t mode_ = 0;
  bool narrowed_ = false;
  std::uint64_t size_ = 0;
};

/// Replaces a file as one step. The content goes to a file that nothing can see yet, on the target's file
/// system; every byte is checked, and only then is the file given the target's name. A failure leaves the
/// previous file as it was and nothing partial; a symbolic link at the target is replaced, never written
/// through. A regular file being replaced passes on its permission bits except set-user-ID and set-group-ID
/// (the content comes from elsewhere); a new file gets the bits a plain create with 0666 gives (less the umask,
/// or after the folder's default ACL). On a file system that keeps no permission bits (it refuses to change
/// them), the file has the bits the file system gives.
class SafeFileWriter {
public:
  /// Appends one piece of content to the file being written.
  using Append = std::function<void(std::string_view piece)>;
  /// Produces the content: calls `append` for each piece, in order.
  using Producer = std::function<void(const Append &append)>;

  /// Writes the content that `produce` hands over into a new file beside the folder `folder` holds open. `path`
  /// names the target in messages. Throws MpIOException "Cannot open file <path>." when no file can be made
  /// there (or no copy of its descriptor) and "Exception occurred while writing file <path>." when a write fails (also
  /// one that the file system reports only when the file is closed), each with the system's reason as cause; a failure
  /// thrown by `produce` is passed on. A named temporary file is tried under a few names, then "File exists" ends it.
  static StagedFile stage(int folder, const std::string &path, const Producer &produce);

  /// The kind of file stage makes: Unnamed where the file system allows, else Named; Named also on request.
  enum class Temporary { Unnamed, Named };
  /// As above, with the kind of file asked for.
  static StagedFile stage(int folder, const std::string &path, const Producer &produce, Temporary kind);

  /// Puts `staged` in place as `name` inside the folder `folder` holds open, replacing what is there: it only
  /// gives the file its name (and the permission bits of the regular file it replaces, or those of a new file).
  /// Throws MpIOException "Cannot open file <path>." with the system's reason as cause when the file cannot take
  /// the name (a folder there, a name too long, a refused rename, no free temporary name, permission bits
  /// refused otherwise than by a file system that keeps none, or something other than the file written found
  /// at its temporary name: "No such file or directory"); the target is then as it
  /// was and the staged file gone, so a file is tried again only by staging it again. Content staged on another
  /// file system than the target's is copied over once, which fails as stage does; a rename refused again ends
  /// it.
  static void commit(StagedFile staged, int folder, const std::string &name, const std::string &path);

  /// Writes content to path, replacing any file there; the folder must exist. Fails as stage and commit do.
  static void write(const std::string &path, std::string_view content);

private:
  // Gives `staged` its bits and its name `name` in `folder`; 0 or the errno of the failure.
  static int place(StagedFile &staged, int folder, const std::string &name);
};

} // namespace cli::platform::io
