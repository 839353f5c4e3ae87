/*
 * Exercises AdaptiveBuffer's growth rule, its refusal of out-of-range writes and its refusal to
 * grow past a 32-bit capacity. In every refused case the test checks that size, capacity and
 * contents stay exactly as they were before the call.
 */
#include "cli/platform/io/AdaptiveBuffer.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/mman.h>

namespace cli::platform::io {
namespace adaptive_buffer_test {

TEST(AdaptiveBuffer, growsToTwiceTheNeededSize) {
  AdaptiveBuffer buffer(32);
  Bytes forty(40);
  for (std::size_t index = 0; index < forty.size(); ++index) {
    forty[index] = static_cast<std::uint8_t>(index);
  }
  // The write needs 40 bytes against a capacity of 32, so the buffer grows to 2 × 40 = 80.
  buffer.write(forty, 0, 40);
  EXPECT_EQ(buffer.capacity(), 80);
  EXPECT_EQ(buffer.size(), 40);
  // 40 + 5 = 45 still fits in 80, so this append must not grow the buffer again.
  buffer.write(forty, 10, 5);
  EXPECT_EQ(buffer.capacity(), 80);
  Bytes expected = forty;
  expected.insert(expected.end(), forty.begin() + 10, forty.begin() + 15);
  EXPECT_EQ(buffer.toByteArray(), expected);
  EXPECT_EQ(Bytes(buffer.view().begin(), buffer.view().end()), expected);
}

TEST(AdaptiveBuffer, refusesRangesOutsideTheArrayAndWritesNothing) {
  AdaptiveBuffer buffer(32);
  const Bytes five = {1, 2, 3, 4, 5};
  // Each pair has either a negative offset, a negative length, or an offset plus length past 5.
  // For example, {5, 1} ends at 6 and {4, 2} also ends at 6.
  const std::pair<std::int32_t, std::int32_t> refused[] = {{0, 6}, {-1, 2}, {2, -1}, {5, 1}, {4, 2}};
  for (const auto &[offset, length] : refused) {
    SCOPED_TRACE(std::to_string(offset) + "+" + std::to_string(length));
    EXPECT_THROW(buffer.write(five, offset, length), std::out_of_range);
  }
  EXPECT_EQ(buffer.size(), 0);
  // An offset equal to the array's size is accepted when the length is zero.
  buffer.write(five, 5, 0);
  buffer.write(five, 0, 0);
  EXPECT_EQ(buffer.size(), 0);
  EXPECT_EQ(buffer.capacity(), 32);
}

TEST(AdaptiveBuffer, refusesToGrowBeyondA32BitCapacity) {
  // A gigabyte of address space that is never touched: the growth is refused before anything is copied.
  const std::size_t size = std::size_t{1} << 30;
  // The mapping is read-only and MAP_NORESERVE, so no memory is committed. Its pages would read as
  // zeros but are never touched.
  void *pages = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (pages == MAP_FAILED) {
    GTEST_SKIP() << "cannot reserve 1 GiB of address space";
  }
  const ByteView gigabyte(static_cast<const std::uint8_t *>(pages), size);
  AdaptiveBuffer buffer(32);
  buffer.write(Bytes{7});
  // 1 + (2^30 - 1) bytes would need a capacity of 2^31.
  EXPECT_THROW(buffer.write(gigabyte, 0, static_cast<std::int32_t>(size - 1)), std::length_error);
  EXPECT_EQ(buffer.size(), 1);
  // Capacity is still 32, which shows that the refusal comes before any growth.
  EXPECT_EQ(buffer.capacity(), 32);
  EXPECT_EQ(buffer.toByteArray(), Bytes{7});
  ::munmap(pages, size);
}

} // namespace adaptive_buffer_test
} // namespace cli::platform::io
