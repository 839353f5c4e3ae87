#include "cli/platform/io/TmpFileWriter.hpp"

#include <array>
#include <limits>
#include <stdexcept>
#include <zlib.h>

namespace cli::platform::io {
namespace {

constexpr std::int32_t kInitialCapacity = 32;
constexpr std::int32_t kVersion = 1;

std::array<std::uint8_t, 4> bigEndian(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
          static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
}

} // namespace

TmpFileWriter::TmpFileWriter() : buffer_(kInitialCapacity) { buffer_.write(bigEndian(kVersion)); }

void TmpFileWriter::writeData(ByteView content, std::int32_t id) {
  if (content.size() > std::numeric_limits<uLong>::max()) {
    throw std::runtime_error("The compression of the content failed.");
  }
  uLongf compressedLength = compressBound(static_cast<uLong>(content.size()));
  Bytes compressed(compressedLength);
  if (compress(compressed.data(), &compressedLength, content.data(), static_cast<uLong>(content.size())) != Z_OK) {
    throw std::runtime_error("The compression of the content failed.");
  }
  if (compressedLength > static_cast<uLongf>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("The compressed record does not fit a 32-bit length.");
  }
  const auto length = static_cast<std::int32_t>(compressedLength);
  // All three parts must fit before anything is appended, so a failure leaves the earlier records intact.
  if (static_cast<std::int64_t>(buffer_.size()) + 8 + length > std::numeric_limits<std::int32_t>::max() / 2) {
    throw std::length_error("The bundle cannot grow beyond 1 GiB.");
  }
  buffer_.write(bigEndian(length));
  buffer_.write(bigEndian(id));
  buffer_.write(ByteView(compressed.data(), compressedLength));
}

} // namespace cli::platform::io
