#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace cli::platform::io {

// Replaces a file as one step: the content goes to a temporary file beside the target, every byte and the
// close are checked, and only then is the temporary renamed over the target. A failure leaves the previous
// file as it was; a symbolic link at the target is replaced by the new file, never written through. A file
// that already existed keeps its permission bits, a new one gets the usual 0666 less the umask.
class SafeFileWriter {
public:
  // Writes content to path, replacing any file there. The folder must exist.
  // Throws MpIOException "Cannot open file <path>." when the temporary file cannot be created, and
  // "Exception occurred while writing file <path>" (with the system's reason as cause) when writing, closing
  // or renaming fails.
  static void write(const std::string &path, std::string_view content);

  /// Appends one piece of content to the file being written.
  using Append = std::function<void(std::string_view piece)>;
  /// Produces the content: calls `append` for each piece, in order.
  using Producer = std::function<void(const Append &append)>;
  // As above, with content that `produce` hands over piece by piece, so a large file never needs to be held
  // whole. A failure thrown by `produce` leaves the previous file as it was and is passed on.
  static void write(const std::string &path, const Producer &produce);
};

} // namespace cli::platform::io
