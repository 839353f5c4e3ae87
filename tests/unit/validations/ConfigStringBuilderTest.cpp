/*
 * Tests that ConfigStringBuilder joins "key=value" items with ", ", leaves out items whose value
 * is blank, keeps the surrounding spaces of the other values, and escapes control characters.
 */
#include "cli/validations/ConfigStringBuilder.hpp"

#include <gtest/gtest.h>

namespace cli::validations {
namespace config_string_builder_test {

TEST(ConfigStringBuilder, joinsNonBlankItemsAndKeepsValuesAsGiven) {
  ConfigStringBuilder builder;
  builder.append("a", "");
  builder.append("b", "   ");
  builder.append("c", "x");
  builder.append("d", "\t");
  builder.append("e", " y ");
  EXPECT_EQ(builder.text().str(), "c=x, e= y ");
}

TEST(ConfigStringBuilder, aValueStaysOnTheDescriptionsLine) {
  ConfigStringBuilder builder;
  builder.append("module", "m\nSUCCESS");
  builder.append("file", "a\tb");
  EXPECT_EQ(builder.text().str(), "module=m\\u000aSUCCESS, file=a\\u0009b");
}

TEST(ConfigStringBuilder, startsEmpty) { EXPECT_EQ(ConfigStringBuilder().text().str(), ""); }

} // namespace config_string_builder_test
} // namespace cli::validations
