/*
 * Checks IntKeyMap, a map from 32-bit signed keys that keeps keys in the order they first appear;
 * a repeated key, whether in the constructor list or passed to set, keeps its first place and
 * takes the latest value. A copy is independent of its source, and equality ignores order but
 * compares values. Decoding through fromJson reads object keys as integer text.
 */
#include "cli/tools/records/IntKeyMap.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::tools::records {
namespace int_key_map_test {

TEST(IntKeyMap, aRepeatedKeyKeepsItsPlaceAndTakesTheNewValue) {
  IntKeyMap<std::string> map{{7, "a"}, {-1, "b"}, {7, "c"}};
  map.set(0, "d");
  std::vector<std::int32_t> keys;
  for (const auto &[key, value] : map) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::int32_t>{7, -1, 0}));
  EXPECT_EQ(*map.find(7), "c");
  EXPECT_EQ(map.find(8), nullptr);
  IntKeyMap<std::string> copy = map;
  copy.set(8, "e");
  EXPECT_EQ(map.find(8), nullptr);
  EXPECT_EQ(*copy.find(8), "e");
  EXPECT_EQ(map, (IntKeyMap<std::string>{{0, "d"}, {7, "c"}, {-1, "b"}}));
  EXPECT_NE(map, (IntKeyMap<std::string>{{0, "d"}, {7, "a"}, {-1, "b"}}));
}

TEST(IntKeyMap, decodingKeepsTheReplyOrderAndTheLastValueOfARepeatedKey) {
  std::string text = "{";
  // Keys count down from 19999, and 19999 is repeated last with -5; it must stay first and take
  // -5.
  for (int index = 0; index < 20000; ++index) {
    text += "\"" + std::to_string(19999 - index) + "\":" + std::to_string(index) + ",";
  }
  text += "\"19999\":-5}";
  const auto map = fromJson<IntKeyMap<std::int64_t>>(text, preparedJson());
  ASSERT_EQ(map.size(), 20000U);
  EXPECT_EQ(map.entries().front(), (std::pair<std::int32_t, std::int64_t>{19999, -5}));
  EXPECT_EQ(*map.find(0), 19999);
}

TEST(IntKeyMap, refusesAKeyOutsideThe32BitRange) {
  // The first two keys lie one past each int32 bound, and 1.0 and +1 are refused though they name
  // integers.
  for (const char *text : {R"({"2147483648":1})", R"({"-2147483649":1})", R"({"1.0":1})", R"({"+1":1})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(fromJson<IntKeyMap<std::int32_t>>(text, preparedJson()), json::JsonException);
  }
}

} // namespace int_key_map_test
} // namespace cli::tools::records
