#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cli::platform::io {

/// Stores content at a path the user named, as the kind of entry there asks:
/// - nothing, a regular file or a symbolic link: the file is replaced as one step (SafeFileWriter); a link is
///   replaced, never written through;
/// - a named pipe or a character device: the content is written into it;
/// - one of the process's own descriptors (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N): the content is
///   written into that descriptor at its position, as the process's own output is, whatever it leads to; a
///   standard stream the process began without (openMissingStandardStreams) is refused;
/// - a folder, a socket or a block device: refused.
/// Missing folders on the way are made first.
class OutputTarget {
public:
  /// The size of the pieces the content is written in: a signal that ends the process never waits long for a
  /// write in progress.
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;

  /// Stores `content` at `path` (a normalised MpFile path). Throws MpIOException "Cannot open file <path>." when
  /// the target cannot be opened or is of a kind refused, and "Exception occurred while writing file <path>."
  /// when not every byte went (a closed pipe included), each with the system's reason as cause; a failure of the
  /// replacement is SafeFileWriter's. A closed pipe at the process's own standard output or error ends the
  /// process by SIGPIPE instead, as for anything printed there.
  static void store(const std::string &path, std::string_view content);
};

} // namespace cli::platform::io
