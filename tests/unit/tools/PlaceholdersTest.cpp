#include "cli/tools/Placeholders.hpp"

#include <gtest/gtest.h>
#include <string>

namespace placeholders_test {

using cli::tools::replacePlaceholders;

TEST(Placeholders, trimsThenDecodesEachPlaceholderOnce) {
  struct Row {
    std::string input;
    std::string expected;
  };
  const Row rows[] = {
      {" a%comma%b%space%c ", "a,b c"},
      {"%COMMA%", "%COMMA%"},
      {"%dollar%{x}", "${x}"},
      {"%bracket%%bracket%", ">>"},
      {"%space%", " "},
      {"\u00A0\u3000x\t", "x"},
      {"%comma%space%", ",space%"},
      {"%%comma%comma%", "%,comma%"}, // a decoded placeholder is not decoded again
      {"", ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(replacePlaceholders(row.input), row.expected);
  }
}

} // namespace placeholders_test
