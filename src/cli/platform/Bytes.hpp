#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace cli::platform {

/// Binary content: file bytes, request and reply bodies, bundle records.
using Bytes = std::vector<std::uint8_t>;
/// A read-only view of binary content.
using ByteView = std::span<const std::uint8_t>;

/// The bytes of `text`, viewed without copying.
inline ByteView asBytes(std::string_view text) noexcept {
  return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

/// A copy of `text` as bytes.
inline Bytes toBytes(std::string_view text) {
  ByteView view = asBytes(text);
  return {view.begin(), view.end()};
}

} // namespace cli::platform
