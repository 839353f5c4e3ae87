#include "cli/tools/records/PositionIndex.hpp"

#include "support/CollidingKeys.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::tools::records {
namespace position_index_test {

// The longest chain a lookup walks: with keys spread over the buckets it stays a handful whatever the count.
template <typename Key> std::size_t largestBucket(const PositionIndex<Key> &index) {
  std::size_t largest = 0;
  for (std::size_t bucket = 0; bucket < index.bucket_count(); ++bucket) {
    largest = std::max(largest, index.bucket_size(bucket));
  }
  return largest;
}

TEST(PositionIndex, spreadsTextKeysCraftedToCollide) {
  PositionIndex<std::string> index;
  const std::vector<std::string> keys = testing_support::CollidingKeys::make(12);
  for (const std::string &key : keys) {
    index.emplace(key, index.size());
  }
  ASSERT_EQ(index.size(), keys.size());
  EXPECT_LE(largestBucket(index), 16U);
  EXPECT_EQ(index.find(std::string_view(keys[1234]))->second, 1234U);
}

TEST(PositionIndex, spreadsIntegerKeysThatShareAResidue) {
  PositionIndex<std::int32_t> index;
  index.reserve(4096);
  // Multiples of the bucket count all fall in one bucket when an integer hashes to itself.
  const auto step = static_cast<std::int32_t>(index.bucket_count());
  for (std::int32_t key = 0; key < 4096; ++key) {
    index.emplace(key * step, index.size());
  }
  ASSERT_EQ(index.bucket_count(), static_cast<std::size_t>(step));
  EXPECT_LE(largestBucket(index), 16U);
}

} // namespace position_index_test
} // namespace cli::tools::records
