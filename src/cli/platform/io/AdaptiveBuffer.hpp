#pragma once

#include "cli/platform/Bytes.hpp"

#include <cstdint>

namespace cli::platform::io {

/// A growable byte buffer whose size and capacity stay within signed 32 bits: when it is full it grows to twice
/// the size needed.
class AdaptiveBuffer {
public:
  /// An empty buffer of the given capacity (negative counts as 0).
  explicit AdaptiveBuffer(std::int32_t capacity);

  /// Appends `length` bytes of `array` from `offset` on. Throws std::out_of_range when offset or length is
  /// negative or runs past the array's end, std::length_error when the grown capacity would not fit in 32 bits;
  /// nothing is written then.
  void write(ByteView array, std::int32_t offset, std::int32_t length);
  /// Appends all of `array`, with the same failures as the other form.
  void write(ByteView array);

  /// A copy of the bytes written, in order.
  Bytes toByteArray() const { return Bytes(storage_.begin(), storage_.begin() + size_); }
  /// The bytes written, without copying; valid until the next write.
  ByteView view() const noexcept { return ByteView(storage_.data(), static_cast<std::size_t>(size_)); }
  /// The number of bytes written.
  std::int32_t size() const noexcept { return size_; }
  /// The current capacity.
  std::int32_t capacity() const noexcept { return static_cast<std::int32_t>(storage_.size()); }

private:
  Bytes storage_;
  std::int32_t size_ = 0;
};

} // namespace cli::platform::io
