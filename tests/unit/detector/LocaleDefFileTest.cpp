/*
 * Checks the shared locale table from LocaleDefFile::instance(): the sizes of its two-letter
 * language, full language, region and script sets, the shapes of the codes they hold, and which
 * language, region and script combinations verifyComponents accepts. Every test reads the same
 * instance, so the counts asserted in one test must agree with the others.
 */
#include "cli/detector/LocaleDefFile.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace locale_def_file_test {

using cli::detector::LocaleDefFile;

TEST(LocaleDefFile, setsHaveTheirSizes) {
  const LocaleDefFile &locales = LocaleDefFile::instance();
  EXPECT_EQ(locales.twoLetterLanguages().size(), 187U);
  EXPECT_EQ(locales.languages().size(), 850U);
  EXPECT_EQ(locales.regions().size(), 256U);
  EXPECT_EQ(locales.scripts().size(), 42U);
}

TEST(LocaleDefFile, twoLetterListIsTheFullListsTwoLetterCodesWithoutMy) {
  const LocaleDefFile &locales = LocaleDefFile::instance();
  std::set<std::string> expected;
  std::size_t threeLetter = 0;
  for (const std::string &code : locales.languages()) {
    if (code.size() == 2) {
      expected.insert(code);
    } else {
      EXPECT_EQ(code.size(), 3U) << code;
      ++threeLetter;
    }
  }
  // 188 two-letter codes plus 662 three-letter codes make up the 850 languages asserted in
  // setsHaveTheirSizes, and the loop fails on any code of another length.
  EXPECT_EQ(expected.size(), 188U);
  EXPECT_EQ(threeLetter, 662U);
  // Dropping "my" leaves 187, which is the size setsHaveTheirSizes expects for
  // twoLetterLanguages(), while "my" itself stays in the full list as codeShapes checks.
  expected.erase("my");
  EXPECT_EQ(std::set<std::string>(locales.twoLetterLanguages().begin(), locales.twoLetterLanguages().end()), expected);
}

TEST(LocaleDefFile, codeShapes) {
  const LocaleDefFile &locales = LocaleDefFile::instance();
  std::size_t threeCharacterRegions = 0;
  for (const std::string &code : locales.regions()) {
    threeCharacterRegions += code.size() == 3 ? 1 : 0;
  }
  EXPECT_EQ(threeCharacterRegions, 5U);
  // Regions are stored in lower case; the five three-character codes listed here, digits or
  // letters, are exactly the five counted above.
  for (const std::string code : {"001", "150", "419", "bok", "nyn", "us", "de", "lc"}) {
    EXPECT_TRUE(locales.regions().contains(code)) << code;
  }
  for (const std::string &code : locales.scripts()) {
    EXPECT_EQ(code.size(), 4U) << code;
  }
  for (const std::string code : {"arab", "hans", "hant", "latn", "yiii"}) {
    EXPECT_TRUE(locales.scripts().contains(code)) << code;
  }
  for (const std::string code : {"aa", "zza", "fil", "ast", "my"}) {
    EXPECT_TRUE(locales.languages().contains(code)) << code;
  }
}

TEST(LocaleDefFile, verifyComponents) {
  const LocaleDefFile &locales = LocaleDefFile::instance();
  // Per these rows, the language is matched regardless of case, an empty or blank region or script
  // counts as not given, and an unknown language, region or script or an empty language is
  // refused.
  EXPECT_TRUE(locales.verifyComponents("EN", std::nullopt, std::nullopt));
  EXPECT_TRUE(locales.verifyComponents("sr", "", "Latn"));
  EXPECT_FALSE(locales.verifyComponents("en", "XX", std::nullopt));
  EXPECT_FALSE(locales.verifyComponents("xx", std::nullopt, std::nullopt));
  EXPECT_TRUE(locales.verifyComponents("zh", "TW", "Hant"));
  EXPECT_FALSE(locales.verifyComponents("en", "US", "Abcd"));
  EXPECT_TRUE(locales.verifyComponents("en", " ", " "));
  EXPECT_FALSE(locales.verifyComponents("", std::nullopt, std::nullopt));
}

} // namespace locale_def_file_test
