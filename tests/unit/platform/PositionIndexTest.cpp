#include "cli/platform/PositionIndex.hpp"

#include "support/CollidingKeys.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::platform {
namespace position_index_test {

// The longest chain a lookup walks: with keys spread over the buckets it stays a handful whatever the count.
template <typename Key> std::size_t largestBucket(const PositionIndex<Key> &index) {
  std::size_t largest = 0;
  for (std::size_t bucket = 0; bucket < index.hashed()->bucket_count(); ++bucket) {
    largest = std::max(largest, index.hashed()->bucket_size(bucket));
  }
  return largest;
}

// A container's side of the index: its keys in order, each noted as it is appended.
template <typename Key> struct Keys {
  std::vector<Key> keys;
  PositionIndex<Key> index;

  auto keyAt() const {
    return [this](std::size_t position) -> const Key & { return keys[position]; };
  }
  void append(Key key) {
    keys.push_back(std::move(key));
    index.added(keys.size(), keyAt());
  }
  template <typename Lookup> std::size_t find(const Lookup &key) const { return index.find(key, keys.size(), keyAt()); }
};

TEST(PositionIndex, findsEveryKeyBeforeAndAfterTheHashIndexIsBuilt) {
  Keys<std::string> container;
  for (std::size_t count = 1; count <= 2 * PositionIndex<std::string>::kHashedFrom; ++count) {
    SCOPED_TRACE(count);
    container.append("key" + std::to_string(count - 1));
    const auto *hashed = container.index.hashed();
    EXPECT_EQ(hashed == nullptr ? 0U : hashed->size(), count < PositionIndex<std::string>::kHashedFrom ? 0U : count);
    for (std::size_t position = 0; position < count; ++position) {
      EXPECT_EQ(container.find(std::string_view("key" + std::to_string(position))), position);
    }
    EXPECT_EQ(container.find(std::string_view("missing")), PositionIndex<std::string>::kNotFound);
  }
}

TEST(PositionIndex, spreadsTextKeysCraftedToCollide) {
  Keys<std::string> container;
  for (std::string &key : testing_support::CollidingKeys::make(12)) {
    container.append(std::move(key));
  }
  ASSERT_EQ(container.index.hashed()->size(), container.keys.size());
  EXPECT_LE(largestBucket(container.index), 16U);
  EXPECT_EQ(container.find(std::string_view(container.keys[1234])), 1234U);
}

TEST(PositionIndex, spreadsIntegerKeysThatShareAResidue) {
  Keys<std::int32_t> container;
  for (std::int32_t key = 0; key < 4096; ++key) {
    container.append(key);
  }
  // Multiples of the bucket count all fall in one bucket when an integer hashes to itself.
  const auto step = static_cast<std::int32_t>(container.index.hashed()->bucket_count());
  Keys<std::int32_t> residues;
  for (std::int32_t key = 0; key < 4096; ++key) {
    residues.append(key * step);
  }
  ASSERT_EQ(residues.index.hashed()->bucket_count(), static_cast<std::size_t>(step));
  EXPECT_LE(largestBucket(residues.index), 16U);
  EXPECT_EQ(residues.find(std::int32_t{4095} * step), 4095U);
}

} // namespace position_index_test
} // namespace cli::platform
