/*
 * Tests the UTF-8 text helpers: decoding and encoding between std::string and std::u32string,
 * counting, full and simple case mapping, capitalizing, whitespace tests, trimming, splitting and
 * literal replacement. Many rows include invalid bytes, which are expected to pass through each
 * operation unchanged and to count as one character each.
 */
#include "cli/platform/Unicode.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace unicode_test {

namespace unicode = cli::platform::unicode;

// Well-formed and ill-formed samples alike must come back byte for byte after decode and then
// encode.
TEST(Unicode, decodeAndEncodeRoundTripValidAndInvalidText) {
  const std::string samples[] = {"",
                                 "abc",
                                 "ü",
                                 "İstanbul",
                                 "日本語",
                                 "😀x",
                                 "a\xC3",
                                 "\xFF\xFE",
                                 "\xE0\x80\x80",
                                 "\xED\xA0\x80",
                                 "\xF4\x90\x80\x80",
                                 "x\xC3(y"};
  for (const std::string &sample : samples) {
    SCOPED_TRACE(sample);
    EXPECT_EQ(unicode::encode(unicode::decode(sample)), sample);
  }
  EXPECT_EQ(unicode::decode("ü😀"), (std::u32string{U'ü', U'😀'}));
  // An invalid byte decodes to one code unit of its own, which encode turns back into that byte.
  EXPECT_EQ(unicode::decode("a\xC3"), (std::u32string{U'a', char32_t{0xDCC3}}));
  // A surrogate passed in directly does not round-trip. It encodes to the same three bytes
  // Utf8Test calls kReplacement.
  EXPECT_EQ(unicode::encode(std::u32string{char32_t{0xD800}}), "\xEF\xBF\xBD");
}

TEST(Unicode, lengthCountsCharacters) {
  EXPECT_EQ(unicode::length(""), 0U);
  EXPECT_EQ(unicode::length("abc"), 3U);
  EXPECT_EQ(unicode::length("über"), 4U);
  EXPECT_EQ(unicode::length("😀"), 1U);
  // Each invalid byte counts as one character, so one letter and two bad bytes give 3.
  EXPECT_EQ(unicode::length("a\xFF\xFE"), 3U);
}

// Full mappings may change the number of characters. For example, "ß" upper-cases to two letters,
// and "İ" lower-cases to "i" plus a combining dot.
TEST(Unicode, fullCaseMappingsAreLocaleIndependent) {
  struct Row {
    std::string input;
    std::string lower;
    std::string upper;
  };
  const Row rows[] = {
      {"Hello", "hello", "HELLO"},
      {"İ", "i\xCC\x87", "İ"}, // dotted capital I lowers to "i" with a combining dot, never to a Turkish "i"
      {"ı", "ı", "I"},
      {"straße", "straße", "STRASSE"},
      {"ΟΔΟΣ", "οδος", "ΟΔΟΣ"},
      {"a\xFF"
       "B",
       "a\xFF"
       "b",
       "A\xFF"
       "B"}, // invalid bytes stay where they were
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(unicode::toLowerCase(row.input), row.lower);
    EXPECT_EQ(unicode::toUpperCase(row.input), row.upper);
  }
}

// Simple mappings always return one character. So "ß" has no one-letter upper case and stays as it
// is, and "İ" lowers to a plain "i" without the dot.
TEST(Unicode, simpleMappingsKeepOneCharacter) {
  EXPECT_EQ(unicode::toLower(U'İ'), U'i');
  EXPECT_EQ(unicode::toUpper(U'ß'), U'ß');
  EXPECT_EQ(unicode::toLower(U'\u212A'), U'k'); // Kelvin sign
  EXPECT_EQ(unicode::toLower(char32_t{0xDCFF}), char32_t{0xDCFF});
}

// Only the first character changes, and only when it is lower case. The rest is kept as written,
// so "hELLO" becomes "HELLO". A title-case form is used where one exists, as with "ǆ", and a full
// mapping can give two letters, as "ß" becomes "Ss".
TEST(Unicode, capitalizeChangesOnlyALowerCaseFirstLetter) {
  struct Row {
    std::string input;
    std::string expected;
  };
  const Row rows[] = {{"", ""},
                      {"über", "Über"},
                      {"Über", "Über"},
                      {"hELLO", "HELLO"},
                      {"élan", "Élan"},
                      {"1st", "1st"},
                      {"ǆx", "ǅx"},
                      {"ßa", "Ssa"},
                      {"\xFF"
                       "a",
                       "\xFF"
                       "a"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(unicode::capitalize(row.input), row.expected);
  }
  // Unlike capitalize, toTitleCaseWord also lowers the rest of the word: "LATN" becomes "Latn".
  EXPECT_EQ(unicode::toTitleCaseWord("LATN"), "Latn");
  EXPECT_EQ(unicode::toTitleCaseWord("hant"), "Hant");
  EXPECT_EQ(unicode::toTitleCaseWord("1234"), "1234");
  EXPECT_EQ(unicode::toTitle(U'a'), "A");
}

TEST(Unicode, lowerCaseLetterIncludesOtherLowercase) {
  EXPECT_TRUE(unicode::isLowerCaseLetter(U'a'));
  EXPECT_TRUE(unicode::isLowerCaseLetter(U'ª')); // Other_Lowercase
  EXPECT_FALSE(unicode::isLowerCaseLetter(U'A'));
  EXPECT_FALSE(unicode::isLowerCaseLetter(U'1'));
}

TEST(Unicode, equalsIgnoreCaseComparesCharacterByCharacter) {
  EXPECT_TRUE(unicode::equalsIgnoreCase(U'a', U'A'));
  EXPECT_TRUE(unicode::equalsIgnoreCase(U'ü', U'Ü'));
  EXPECT_TRUE(unicode::equalsIgnoreCase(U'\u212A', U'k')); // both upper-case to different letters, lower to "k"
  EXPECT_FALSE(unicode::equalsIgnoreCase(U'a', U'b'));
}

// Only the listed values are checked. These include the control characters from 0x1C to 0x1F,
// while NEL, zero width space and the byte order mark are excluded.
TEST(Unicode, whitespaceIsTheListedSet) {
  for (char32_t c :
       {0x09, 0x0A, 0x0D, 0x1C, 0x1F, 0x20, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_TRUE(unicode::isWhitespace(c));
  }
  for (char32_t c : {0x08, 0x0E, 0x1B, 0x21, 0x85, 0x200B, 0xFEFF, 0x2060}) {
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_FALSE(unicode::isWhitespace(c));
  }
}

TEST(Unicode, trimRemovesUnicodeWhitespaceFromEnds) {
  EXPECT_EQ(unicode::trim(" \t\u00A0a b\u3000\n"), "a b");
  EXPECT_EQ(unicode::trimStart("\u2003 x "), "x ");
  EXPECT_EQ(unicode::trimEnd(" x \u2028"), " x");
  EXPECT_EQ(unicode::trim("\u0085x"), "\u0085x"); // NEL is not in the set
  // Trimming stops at an invalid byte, which is not whitespace, and keeps it.
  EXPECT_EQ(unicode::trim(" \xFF "), "\xFF");
  EXPECT_EQ(unicode::trim(""), "");
  EXPECT_TRUE(unicode::isBlank(""));
  EXPECT_TRUE(unicode::isBlank(" \u00A0\t"));
  EXPECT_FALSE(unicode::isBlank(" x "));
}

// An empty text gives one empty piece, a trailing separator gives a trailing empty piece, and an
// empty separator leaves the text whole.
TEST(Unicode, splitKeepsEmptyPieces) {
  using Pieces = std::vector<std::string>;
  EXPECT_EQ(unicode::split("a,,b,", ","), (Pieces{"a", "", "b", ""}));
  EXPECT_EQ(unicode::split("", ","), (Pieces{""}));
  EXPECT_EQ(unicode::split("ü--ö", "--"), (Pieces{"ü", "ö"}));
  EXPECT_EQ(unicode::split("abc", ""), (Pieces{"abc"}));
}

// Matches are found left to right without overlap, so "aaa" gives "ba". Inserted text is never
// searched again, which is why "x" to "xx" ends. "$1" is copied literally, and an empty pattern
// changes nothing.
TEST(Unicode, replaceAllIsLiteralAndDoesNotOverlap) {
  EXPECT_EQ(unicode::replaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(unicode::replaceAll("a.b.c", ".", "$1"), "a$1b$1c");
  EXPECT_EQ(unicode::replaceAll("xyx", "x", "xx"), "xxyxx");
  EXPECT_EQ(unicode::replaceAll("abc", "", "-"), "abc");
}

} // namespace unicode_test
