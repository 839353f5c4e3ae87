#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace cli::platform::io {

/// Closes the stdio stream it owns.
struct FileCloser {
  void operator()(std::FILE *file) const noexcept { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

/// Reads `file` from where it stands to its end, in pieces, as long as it yields at most `maxBytes` bytes. A pipe
/// or a device is read like a regular file, and a source that never ends costs no more than the limit. Returns
/// none as soon as the source yields more (the rest is left unread). A failed read ends the reading with what was
/// read so far; the caller tells it by std::ferror.
std::optional<std::string> readAtMost(std::FILE *file, std::uint64_t maxBytes);

/// `bytes` for a message: "16 MiB" for whole mebibytes, "4 KiB" for whole kibibytes, "100 bytes" otherwise.
std::string byteCountText(std::uint64_t bytes);

} // namespace cli::platform::io
