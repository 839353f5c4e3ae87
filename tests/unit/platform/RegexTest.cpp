/*
 * Checks the Regex wrapper: whole-subject matches versus contains, exceptions that quote the
 * pattern, byte offsets and groups in RegexMatch, UTF-8 character handling, and group references
 * in replacements. Invalid UTF-8 bytes in a subject act as barriers: they split the text into runs
 * that matches cannot cross, yet they are not subject ends for ^ and $. findAll and the replace
 * calls walk matches from left to right; an empty match moves the search on by one whole
 * character, so it always ends.
 */
#include "cli/platform/Regex.hpp"

#include "support/MessageText.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace regex_test {

using cli::platform::Regex;
using cli::platform::RegexException;
using cli::platform::RegexMatch;

TEST(Regex, matchesWholeSubjectOnly) {
  const Regex regex("[a-z]+");
  EXPECT_TRUE(regex.matches("abc"));
  EXPECT_FALSE(regex.matches("abc1"));
  EXPECT_FALSE(regex.matches("1abc"));
  // contains succeeds on any substring match, where matches needs the whole subject.
  EXPECT_TRUE(regex.contains("1abc"));
  EXPECT_FALSE(regex.contains("123"));
}

TEST(Regex, invalidPatternThrowsWithPatternInMessage) {
  try {
    Regex regex("a(b");
    FAIL() << "expected RegexException";
  } catch (const RegexException &error) {
    // The message must carry text before the pattern can be found in it.
    ASSERT_TRUE(testing_support::messageText(error.message()).has_value());
    EXPECT_NE(testing_support::messageText(error.message())->find("`a(b`"), std::string::npos)
        << *testing_support::messageText(error.message());
  }
}

TEST(Regex, findReportsByteOffsetsAndGroups) {
  const Regex regex("\\$\\{([a-z]+)\\}(x)?");
  const auto match = regex.find("ä ${lang} ${b}x", 0);
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->position, 3U); // "ä" is two bytes
  EXPECT_EQ(match->length, 7U);
  EXPECT_EQ(match->text(), "${lang}");
  EXPECT_EQ(match->group(1), "lang");
  EXPECT_EQ(match->group(2), std::nullopt); // did not take part
  EXPECT_EQ(match->group(7), std::nullopt); // does not exist

  // The second search starts at byte 3 + 7 = 10 and finds the reference followed by x, so group 2
  // takes part.
  const auto second = regex.find("ä ${lang} ${b}x", match->position + match->length);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->group(2), "x");
  // A start past the end gives no match instead of throwing.
  EXPECT_FALSE(regex.find("${a}", 100).has_value());
}

TEST(Regex, utfModeTreatsMultiByteCharacterAsOne) {
  EXPECT_TRUE(Regex("^.$").matches("ü"));
  // Caseless mode lets the capital match the small letter; without it the first capital fails the
  // whole match.
  EXPECT_TRUE(Regex("ü+", {.caseless = true}).matches("ÜüÜ"));
  EXPECT_FALSE(Regex("ü+").matches("ÜüÜ"));
}

TEST(Regex, invalidUtf8SubjectDoesNotThrow) {
  // The literal is split because c and d are hex digits and would extend the last escape.
  const std::string broken = "ab\xC3(\xFF\xFE"
                             "cd";
  const Regex regex("[a-z]+");
  std::vector<std::string> texts;
  for (const RegexMatch &match : regex.findAll(broken)) {
    texts.push_back(match.text());
  }
  // The two invalid bytes and the bracket split the subject; the words on each side are found,
  // while the bad bytes neither throw nor join the matches.
  EXPECT_EQ(texts, (std::vector<std::string>{"ab", "cd"}));
  EXPECT_FALSE(regex.matches(broken));
}

TEST(Regex, findAllHandlesEmptyMatchesAndTerminates) {
  const Regex regex("x*");
  std::vector<std::pair<std::size_t, std::string>> found;
  for (const RegexMatch &match : regex.findAll("axxéb")) {
    found.emplace_back(match.position, match.text());
  }
  // The letter with an accent takes bytes 3 and 4; after the empty match at 3 the search moves on
  // a whole character to 5, so byte 4 never starts a match, and 6 is the end of the subject.
  const std::vector<std::pair<std::size_t, std::string>> expected{{0, ""}, {1, "xx"}, {3, ""}, {5, ""}, {6, ""}};
  EXPECT_EQ(found, expected);
}

TEST(Regex, replaceAllExpandsGroupReferences) {
  const Regex regex("(?<word>[a-z]+)-([0-9]+)");
  EXPECT_EQ(regex.replaceAll("ab-12 cd-3", "$2:$1"), "12:ab 3:cd");
  // Named group, braced number, a doubled dollar for a literal dollar, and $0 for the whole match.
  EXPECT_EQ(regex.replaceAll("ab-12", "${word}/${2}/$$/$0"), "ab/12/$/ab-12");
  EXPECT_EQ(regex.replaceAll("ab-12", "$21"), "121"); // group 2, then the literal "1"
  // An unknown group number, an unknown name and an unclosed brace each throw instead of inserting
  // text.
  EXPECT_THROW((void)regex.replaceAll("ab-12", "$3"), RegexException);
  EXPECT_THROW((void)regex.replaceAll("ab-12", "${nope}"), RegexException);
  EXPECT_THROW((void)regex.replaceAll("ab-12", "${word"), RegexException);
}

TEST(Regex, replaceAllLiteralAndCallbackInsertTextUnchanged) {
  const Regex regex("[0-9]+");
  // The literal form inserts dollar signs and backslashes as they stand.
  EXPECT_EQ(regex.replaceAllLiteral("a1b22c", "$1\\"), "a$1\\b$1\\c");
  EXPECT_EQ(regex.replaceAll("a1b22c", [](const RegexMatch &match) { return "<" + match.text() + ">"; }), "a<1>b<22>c");
  EXPECT_EQ(regex.replaceAllLiteral("none", "x"), "none");
  // The empty pattern matches at bytes 0, 1 and 2, which gives three insertions.
  EXPECT_EQ(Regex("").replaceAllLiteral("ab", "-"), "-a-b-");
}

TEST(Regex, copiesAndMovesKeepWorking) {
  Regex original("[0-9]+", {.caseless = true});
  Regex copy(original);
  Regex moved(std::move(original));
  EXPECT_TRUE(copy.matches("42"));
  EXPECT_TRUE(moved.matches("42"));
  EXPECT_EQ(copy.pattern(), "[0-9]+");
  copy = Regex("a");
  // Copy assignment replaces the pattern and drops the caseless option.
  EXPECT_TRUE(copy.matches("A") == false);
  EXPECT_EQ(moved.groupCount(), 0U);
  // The named group is the second group, so its index is 2.
  EXPECT_EQ(Regex("(a)(?<n>b)").groupIndex("n"), 2U);
  EXPECT_EQ(Regex("(a)").groupIndex("n"), std::nullopt);
}

TEST(Regex, optionsChangeAnchorsAndDot) {
  // Without multiline, ^ and $ mark only the ends of the subject; without dotAll, a dot does not
  // match a line feed.
  EXPECT_FALSE(Regex("^b$").contains("a\nb"));
  EXPECT_TRUE(Regex("^b$", {.multiline = true}).contains("a\nb"));
  EXPECT_FALSE(Regex("a.b").matches("a\nb"));
  EXPECT_TRUE(Regex("a.b", {.dotAll = true}).matches("a\nb"));
}

TEST(Regex, invalidBytesAreBarriersNotSubjectEnds) {
  // The invalid byte is no subject start, so ^ does not match after it; the same holds for $
  // before it, and a dot cannot cross it.
  EXPECT_FALSE(Regex("^b").contains("a\xFF"
                                    "b"));
  EXPECT_FALSE(Regex("a$").contains("a\xFF"
                                    "b"));
  EXPECT_TRUE(Regex("^a").contains("a\xFF"
                                   "b"));
  EXPECT_FALSE(Regex("a.b").contains("a\xFF"
                                     "b"));
  const auto match = Regex("b+").find("a\xFF"
                                      "bb",
                                      0);
  ASSERT_TRUE(match.has_value());
  EXPECT_EQ(match->position, 2U);
  EXPECT_EQ(match->text(), "bb");
  // A start of 3 equals the subject's length, so nothing is left to search.
  EXPECT_FALSE(Regex("b")
                   .find("a\xFF"
                         "b",
                         3)
                   .has_value());
  // A start inside a character moves to the next character.
  EXPECT_EQ(Regex("[^x]").find("üa", 1)->text(), "a");
}

TEST(Regex, manyMatchesStayLinearAlsoWithInvalidBytes) {
  std::string subject;
  // 100,000 four-byte references make a subject of 400,000 bytes.
  for (int i = 0; i < 100'000; ++i) {
    subject += "${x}";
  }
  const Regex regex("\\$\\{([a-z]+)\\}");
  EXPECT_EQ(regex.findAll(subject).size(), 100'000U);
  // Inserting at byte 200,000, a multiple of four, places the byte between two references.
  subject.insert(subject.size() / 2, "\xFF");
  EXPECT_EQ(regex.findAll(subject).size(), 100'000U); // the byte sits between two references
  // Removing every reference leaves only the inserted byte.
  EXPECT_EQ(regex.replaceAllLiteral(subject, "").size(), 1U);
}

} // namespace regex_test
