#pragma once

#include <string>
#include <string_view>

namespace cli::commands::impl::download {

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
};

} // namespace cli::commands::impl::download
