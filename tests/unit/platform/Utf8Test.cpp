/*
 * Tests decodeUtf8, which keeps well-formed UTF-8 and puts kReplacement in place of each
 * ill-formed subpart. It also tests decodeUtf8UpToNul, which stops at the first zero byte.
 */
#include "cli/platform/Utf8.hpp"

#include <gtest/gtest.h>

namespace cli::platform {
namespace utf8_test {

const std::string kReplacement = "\xEF\xBF\xBD";

// The number of replacements depends on where a sequence goes wrong. A sequence cut short counts
// once, while bytes that can never start or continue a valid sequence count once each.
TEST(Utf8, keepsWellFormedTextAndReplacesEachIllFormedSubpart) {
  const std::pair<std::string, std::string> rows[] = {
      {"", ""},
      {"plain", "plain"},
      {"é€😀", "é€😀"},
      {"a\xFF"
       "b",
       "a" + kReplacement + "b"},
      {"\xC3", kReplacement}, // cut short at the end
      {"\xE2\x82"
       "x",
       kReplacement + "x"},                                         // one subpart for a cut three-byte sequence
      {"\xC0\xAF", kReplacement + kReplacement},                    // overlong: two subparts
      {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement}, // a surrogate
      {"\xF4\x90\x80\x80", kReplacement + kReplacement + kReplacement + kReplacement}, // above U+10FFFF
      {"\xF0\x9F\x98", kReplacement},
      {"\x80\x80", kReplacement + kReplacement},
  };
  for (const auto &[input, expected] : rows) {
    SCOPED_TRACE(testing::PrintToString(input));
    EXPECT_EQ(decodeUtf8(asBytes(input)), expected);
  }
}

TEST(Utf8, stopsAtTheFirstZeroByteOnlyWhenAsked) {
  const std::string text("ab\0cd", 5);
  EXPECT_EQ(decodeUtf8UpToNul(asBytes(text)), "ab");
  // Without the NUL variant, a zero byte is ordinary text and is kept along with everything after
  // it.
  EXPECT_EQ(decodeUtf8(asBytes(text)), text);
  EXPECT_EQ(decodeUtf8UpToNul(asBytes(std::string("\0", 1))), "");
}

} // namespace utf8_test
} // namespace cli::platform
