/*
 * Tests the keyed string and integer hash: sipHash24 against a table of expected outputs, its
 * spread of keys built to collide under std::hash, heterogeneous lookup in KeyedMap and KeyedSet,
 * and the per-run key. The crafted keys come from CollidingKeys, which also reproduces the
 * standard hash, so the collision case runs only where std::hash is that function. runHashKey
 * supplies the key for default-built KeyedHash objects, so two of them agree within a run.
 */
#include "cli/platform/KeyedHash.hpp"

#include "support/CollidingKeys.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unordered_set>
#include <vector>

namespace cli::platform {
namespace keyed_hash_test {

using testing_support::CollidingKeys;

// The reference outputs of SipHash-2-4 under the key 00 01 .. 0f for the messages 00 01 .. (n-1), n = 0..63.
constexpr std::uint64_t kReferenceVectors[64] = {
    0x726fdb47dd0e0e31ULL, 0x74f839c593dc67fdULL, 0x0d6c8009d9a94f5aULL, 0x85676696d7fb7e2dULL, 0xcf2794e0277187b7ULL,
    0x18765564cd99a68dULL, 0xcbc9466e58fee3ceULL, 0xab0200f58b01d137ULL, 0x93f5f5799a932462ULL, 0x9e0082df0ba9e4b0ULL,
    0x7a5dbbc594ddb9f3ULL, 0xf4b32f46226bada7ULL, 0x751e8fbc860ee5fbULL, 0x14ea5627c0843d90ULL, 0xf723ca908e7af2eeULL,
    0xa129ca6149be45e5ULL, 0x3f2acc7f57c29bdbULL, 0x699ae9f52cbe4794ULL, 0x4bc1b3f0968dd39cULL, 0xbb6dc91da77961bdULL,
    0xbed65cf21aa2ee98ULL, 0xd0f2cbb02e3b67c7ULL, 0x93536795e3a33e88ULL, 0xa80c038ccd5ccec8ULL, 0xb8ad50c6f649af94ULL,
    0xbce192de8a85b8eaULL, 0x17d835b85bbb15f3ULL, 0x2f2e6163076bcfadULL, 0xde4daaaca71dc9a5ULL, 0xa6a2506687956571ULL,
    0xad87a3535c49ef28ULL, 0x32d892fad841c342ULL, 0x7127512f72f27cceULL, 0xa7f32346f95978e3ULL, 0x12e0b01abb051238ULL,
    0x15e034d40fa197aeULL, 0x314dffbe0815a3b4ULL, 0x027990f029623981ULL, 0xcadcd4e59ef40c4dULL, 0x9abfd8766a33735cULL,
    0x0e3ea96b5304a7d0ULL, 0xad0c42d6fc585992ULL, 0x187306c89bc215a9ULL, 0xd4a60abcf3792b95ULL, 0xf935451de4f21df2ULL,
    0xa9538f0419755787ULL, 0xdb9acddff56ca510ULL, 0xd06c98cd5c0975ebULL, 0xe612a3cb9ecba951ULL, 0xc766e62cfcadaf96ULL,
    0xee64435a9752fe72ULL, 0xa192d576b245165aULL, 0x0a8787bf8ecb74b2ULL, 0x81b3e73d20b49b6fULL, 0x7fa8220ba3b2eceaULL,
    0x245731c13ca42499ULL, 0xb78dbfaf3a8d83bdULL, 0xea1ad565322a1a0bULL, 0x60e61c23a3795013ULL, 0x6606d7e446282b93ULL,
    0x6ca4ecb15c5f91e1ULL, 0x9f626da15c9625f3ULL, 0xe51b38608ef25f57ULL, 0x958a324ceb064572ULL,
};

TEST(KeyedHash, sipHashMatchesTheReferenceVectors) {
  // The key bytes 00 to 0f, read as two little-endian 64-bit words.
  const SipHashKey key{0x0706050403020100ULL, 0x0F0E0D0C0B0A0908ULL};
  std::string message;
  // The byte is appended after the check, so length 0 tests the empty message and length n tests
  // bytes 0 to n-1.
  for (std::size_t length = 0; length < 64; ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(sipHash24(message, key), kReferenceVectors[length]);
    message += static_cast<char>(length);
  }
}

TEST(KeyedHash, spreadsKeysCraftedToCollideUnderTheStandardHash) {
  const std::vector<std::string> keys = CollidingKeys::make(12);
  // make(12) yields 2^12 = 4096 keys.
  ASSERT_EQ(keys.size(), 4096U);
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  // Distinct keys ensure that equal standard hashes come from collisions, not from duplicate
  // input.
  ASSERT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "the keys are distinct";
  // The keys only collide under the exact function they were built for, so another size_t width or
  // library implementation gives a skip, not a failure.
  if (sizeof(std::size_t) != 8 ||
      std::hash<std::string_view>{}("parlento") != CollidingKeys::standardHash("parlento")) {
    GTEST_SKIP() << "the standard library's std::hash is not the function the keys were built against";
  }
  std::unordered_set<std::size_t> standard;
  std::unordered_set<std::size_t> keyed;
  for (const std::string &key : keys) {
    standard.insert(std::hash<std::string_view>{}(key));
    keyed.insert(KeyedHash{}(key));
  }
  // The fault the keyed hash mends: every crafted key lands in the same bucket of a standard table.
  EXPECT_EQ(standard.size(), 1U);
  // With 4096 keys, 4096 * 99 / 100 = 4055 in integer division, so up to 41 repeated 64-bit values
  // are tolerated.
  EXPECT_GE(keyed.size(), keys.size() * 99 / 100);
}

TEST(KeyedHash, tablesFindTextByViewAndIntegersOfAnyWidthAlike) {
  // A std::string_view finds a std::string key without building a std::string first.
  KeyedMap<std::string, int> byText{{"alpha", 1}, {"beta", 2}};
  const std::string_view wanted = "beta";
  ASSERT_NE(byText.find(wanted), byText.end());
  EXPECT_EQ(byText.find(wanted)->second, 2);
  EXPECT_EQ(byText.find(std::string_view("gamma")), byText.end());

  KeyedSet<std::int32_t> numbers{-1, 0, 7};
  EXPECT_TRUE(numbers.contains(-1));
  EXPECT_FALSE(numbers.contains(8));
  // Equal values hash alike whatever their width, so a value looks up the same entry at any
  // integer width.
  EXPECT_EQ(KeyedHash{}(std::int16_t{7}), KeyedHash{}(std::int64_t{7}));
  EXPECT_NE(KeyedHash{}(7), KeyedHash{}(8));
}

// runHashKey returns one object per run, so every KeyedHash in the run hashes with the same key.
TEST(KeyedHash, theKeyIsTakenOncePerRun) {
  const SipHashKey &first = runHashKey();
  EXPECT_EQ(&first, &runHashKey());
  EXPECT_TRUE(first.low != 0 || first.high != 0);
  // A literal and a std::string with the same text must hash alike, or lookups by either form
  // would miss.
  EXPECT_EQ(KeyedHash{}("same text"), KeyedHash{}(std::string("same text")));
}

} // namespace keyed_hash_test
} // namespace cli::platform
