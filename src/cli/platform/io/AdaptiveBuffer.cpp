/*
 * Appends bytes to a growable buffer whose size and capacity stay within signed 32 bits. Each
 * write checks its range, grows the storage to twice the size needed when it is full, then copies
 * at the end and advances the size.
 */
#include "cli/platform/io/AdaptiveBuffer.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace cli::platform::io {

// A negative capacity is clamped to 0 before the size_t conversion, which would otherwise wrap to
// a huge allocation.
AdaptiveBuffer::AdaptiveBuffer(std::int32_t capacity) : storage_(static_cast<std::size_t>(std::max(capacity, 0))) {}

void AdaptiveBuffer::write(ByteView array, std::int32_t offset, std::int32_t length) {
  // The sum is taken in 64 bits, so a large offset plus length cannot overflow before it is
  // compared.
  if (offset < 0 || length < 0 ||
      static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(length) > array.size()) {
    throw std::out_of_range("The range to write lies outside the given bytes.");
  }
  if (length == 0) {
    return;
  }
  const std::int64_t needed = static_cast<std::int64_t>(size_) + length;
  // With size 10, capacity 16 and length 10, needed is 20 and the storage grows to 40. The check
  // comes before the resize, so a failure leaves the buffer unchanged.
  if (needed > capacity()) {
    // Twice the needed size must still be a 32-bit length.
    const std::int64_t grown = needed * 2;
    if (grown > std::numeric_limits<std::int32_t>::max()) {
      throw std::length_error("The buffer cannot grow beyond 2 GiB.");
    }
    storage_.resize(static_cast<std::size_t>(grown));
  }
  std::copy_n(array.begin() + offset, length, storage_.begin() + size_);
  size_ += length;
}

void AdaptiveBuffer::write(ByteView array) {
  // Checked before narrowing, since the cast would otherwise wrap to a wrong length.
  if (array.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("The buffer cannot grow beyond 2 GiB.");
  }
  write(array, 0, static_cast<std::int32_t>(array.size()));
}

} // namespace cli::platform::io
