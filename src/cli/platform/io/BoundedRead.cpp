/*
 * Reads a stream in 4096-byte pieces under a byte limit, and renders byte counts for messages.
 */
#include "cli/platform/io/BoundedRead.hpp"

#include <array>

namespace cli::platform::io {

std::optional<std::string> readAtMost(std::FILE *file, std::uint64_t maxBytes) {
  std::string bytes;
  std::array<char, 4096> piece{};
  while (true) {
    const std::size_t count = std::fread(piece.data(), 1, piece.size(), file);
    // Comparing the room left avoids overflowing a sum. The subtraction never underflows, because
    // bytes never grows past maxBytes.
    if (count > maxBytes - bytes.size()) {
      return std::nullopt;
    }
    bytes.append(piece.data(), count);
    // A short piece means end of file or a read error. A full piece, even one that reaches the
    // limit exactly, reads once more.
    if (count < piece.size()) {
      return bytes;
    }
  }
}

std::string byteCountText(std::uint64_t bytes) {
  constexpr std::uint64_t kKibibyte = 1024;
  constexpr std::uint64_t kMebibyte = kKibibyte * kKibibyte;
  // For example, 2048 gives "2 KiB", 1500 gives "1500 bytes" and 0 gives "0 bytes".
  if (bytes != 0 && bytes % kMebibyte == 0) {
    return std::to_string(bytes / kMebibyte) + " MiB";
  }
  if (bytes != 0 && bytes % kKibibyte == 0) {
    return std::to_string(bytes / kKibibyte) + " KiB";
  }
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

} // namespace cli::platform::io
