/*
 * Tests an insertion-ordered set. Each element is kept once, at the place of its first insertion,
 * and insert reports whether it added anything. Copies are independent, and equality ignores
 * order. Decoding a JSON array through fromJson keeps the reply's order and drops repeats.
 */
#include "cli/tools/records/OrderedSet.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::tools::records {
namespace ordered_set_test {

TEST(OrderedSet, keepsTheFirstInsertionOrderAndEachElementOnce) {
  OrderedSet<std::string> set{"b", "a", "b"};
  EXPECT_TRUE(set.insert("c"));
  EXPECT_FALSE(set.insert("a"));
  EXPECT_EQ(set.elements(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_TRUE(set.contains("c"));
  EXPECT_FALSE(set.contains("d"));
  OrderedSet<std::string> copy = set;
  EXPECT_TRUE(copy.insert("d"));
  EXPECT_FALSE(set.contains("d"));
  EXPECT_EQ(set, (OrderedSet<std::string>{"c", "b", "a"}));
  EXPECT_NE(set, copy);
}

TEST(OrderedSet, decodingDropsRepeatsAndKeepsTheReplyOrder) {
  std::string text = "[";
  // 7919 is prime to 20000, so the reply holds every number below 20000 once, out of order, then two repeats.
  for (int index = 0; index < 20000; ++index) {
    // The largest product, 19999 * 7919 = 158372081, fits in an int, so each modulo works on exact
    // values.
    text += std::to_string(index * 7919 % 20000) + ",";
  }
  text += "0, 5]";
  const auto set = fromJson<OrderedSet<std::int32_t>>(text, preparedJson());
  ASSERT_EQ(set.size(), 20000U);
  EXPECT_EQ(set.elements()[0], 0);
  EXPECT_EQ(set.elements()[1], 7919);
  // Element 19999 is the value from the loop's last index; the trailing 0 and 5 were already
  // present and add nothing.
  EXPECT_EQ(set.elements()[19999], 19999 * 7919 % 20000);
  EXPECT_TRUE(set.contains(19999));
  EXPECT_FALSE(set.contains(20000));
}

} // namespace ordered_set_test
} // namespace cli::tools::records
