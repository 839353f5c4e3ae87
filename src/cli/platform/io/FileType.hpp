#pragma once

namespace cli::platform::io {

/// The kinds of file-system entry that MpFile::type tells apart, in this order.
enum class FileType {
  BLOCK_DEVICE,
  CHARACTER_DEVICE,
  DIRECTORY,
  FIFO,
  /// Declared for completeness; MpFile::type follows links and never reports it.
  SYMBOLIC_LINK,
  FILE,
  /// The status query failed: no such entry, or it cannot be examined.
  NOT_EXISTS,
};

} // namespace cli::platform::io
