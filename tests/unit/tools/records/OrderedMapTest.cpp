/*
 * Tests an insertion-ordered map keyed by text. A repeated key keeps the place of its first
 * insertion and takes the latest value, whether the repeat comes in the initializer list or
 * through set. find returns a writable pointer, or nullptr for an absent key. Copies and moves
 * keep their own entries, and equality compares contents without regard to order.
 */
#include "cli/tools/records/OrderedMap.hpp"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace cli::tools::records {
namespace ordered_map_test {

// Collects keys in iteration order, the order the ordered assertions compare against.
std::vector<std::string> keysOf(const OrderedMap<int> &map) {
  std::vector<std::string> keys;
  for (const auto &[key, value] : map) {
    keys.push_back(key);
  }
  return keys;
}

TEST(OrderedMap, aRepeatedKeyKeepsItsPlaceAndTakesTheNewValue) {
  // The second "b" replaces 1 with 3 but stays first, so after the sets below the keys read b, a,
  // c.
  OrderedMap<int> map{{"b", 1}, {"a", 2}, {"b", 3}};
  map.set("c", 4);
  map.set("a", 5);
  EXPECT_EQ(keysOf(map), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(*map.find("a"), 5);
  EXPECT_EQ(*map.find("b"), 3);
  EXPECT_EQ(map.find("d"), nullptr);
  EXPECT_FALSE(map.contains(""));
  *map.find("c") = 6;
  EXPECT_EQ(map.entries().back(), (std::pair<std::string, int>{"c", 6}));
}

TEST(OrderedMap, copiesAndMovesFindTheirOwnEntries) {
  OrderedMap<int> original;
  for (int index = 0; index < 5000; ++index) {
    original.set("k" + std::to_string(index), index);
  }
  // The copy is changed below while the original is checked, so the two must not share storage or
  // lookups.
  OrderedMap<int> copy = original;
  copy.set("k10", -1);
  copy.set("new", 7);
  EXPECT_EQ(*original.find("k10"), 10);
  EXPECT_FALSE(original.contains("new"));
  OrderedMap<int> moved = std::move(copy);
  EXPECT_EQ(*moved.find("k10"), -1);
  EXPECT_EQ(*moved.find("k4999"), 4999);
  EXPECT_EQ(moved.entries()[10].first, "k10");
  EXPECT_EQ(moved.size(), 5001U);
}

TEST(OrderedMap, equalityIgnoresOrderButNotValues) {
  const OrderedMap<int> map{{"a", 1}, {"b", 2}};
  EXPECT_EQ(map, (OrderedMap<int>{{"b", 2}, {"a", 1}}));
  EXPECT_NE(map, (OrderedMap<int>{{"a", 1}, {"b", 3}}));
  EXPECT_NE(map, (OrderedMap<int>{{"a", 1}, {"c", 2}}));
  EXPECT_NE(map, (OrderedMap<int>{{"a", 1}}));
}

} // namespace ordered_map_test
} // namespace cli::tools::records
