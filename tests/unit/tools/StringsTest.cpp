#include "cli/tools/Strings.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace cli::tools {
namespace strings_test {

TEST(Strings, joinedPutsTheSeparatorBetweenItemsOnly) {
  struct Row {
    std::vector<std::string> items;
    std::string separator;
    std::string expected;
  };
  const Row rows[] = {
      {{}, ",", ""},
      {{"a"}, ",", "a"},
      {{"a", "b", "c"}, ", ", "a, b, c"},
      {{"", "b", ""}, ",", ",b,"},
      {{"de", "fr"}, "", "defr"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(joined(row.items, row.separator), row.expected);
  }
  EXPECT_EQ(joined({"x", "y"}), "x y");
}

TEST(Strings, givenOrNoneTreatsBlankTextAsNotGiven) {
  EXPECT_EQ(givenOrNone(""), std::nullopt);
  EXPECT_EQ(givenOrNone(" \t\n"), std::nullopt);
  EXPECT_EQ(givenOrNone(" main "), std::optional<std::string>(" main "));
}

} // namespace strings_test
} // namespace cli::tools
