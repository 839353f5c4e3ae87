/*
 * Tests how one download entry is turned into entries per target language, and how languages are
 * skipped and files announced. processAliasesAndExpansions is checked on the codes and ids it
 * yields, on what a produced copy keeps and on codes it cannot decode; skipExcludedLang and
 * printFile are checked on captured console output through ConsoleTest.
 */
#include "cli/commands/impl/download/LanguageSets.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "support/MessageText.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::commands::impl::download {
namespace language_sets_test {

using models::DownloadFile;

// Every language detail is set, so a test can see which details a produced copy drops; the id 12
// marks the original entry in codes().
DownloadFile entry(std::string language, std::string region = "", std::string script = "") {
  DownloadFile file;
  file.appendId = 4;
  file.language = std::move(language);
  file.region = std::move(region);
  file.script = std::move(script);
  file.langName = "Name";
  file.langNameEn = "English name";
  file.langParlentoId = 12;
  file.langPluralJs = "n != 1";
  file.file = "strings.xml";
  file.types = {"android"};
  return file;
}

// Console output of one block with colours removed.
class ConsoleTest : public ::testing::Test {
protected:
  void SetUp() override {
    GLOBAL_USE_COLORS = false;
    wasBlank = false;
    ::testing::internal::CaptureStdout();
  }
  // Ends the capture when the test never read it, so stdout is not left redirected, and puts
  // colours back on.
  void TearDown() override {
    if (!captured_) {
      ::testing::internal::GetCapturedStdout();
    }
    GLOBAL_USE_COLORS = true;
  }
  std::string output() {
    captured_ = true;
    return ::testing::internal::GetCapturedStdout();
  }

private:
  bool captured_ = false;
};

// Renders each entry as its language code and id, for example de/12 for the untouched entry and
// en-GB/-1 for a copy.
std::vector<std::string> codes(const std::vector<DownloadFile> &files) {
  std::vector<std::string> result;
  for (const DownloadFile &file : files) {
    result.push_back(languageCode(file) + "/" + std::to_string(file.langParlentoId));
  }
  return result;
}

TEST(LanguageSets, aliasesAndExpansionsGiveOneEntryPerTargetLanguage) {
  struct Row {
    DownloadFile file;
    tools::LanguageAliases aliases;
    tools::LanguageExpansions expansions;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {entry("de"), {}, {}, {"de/12"}},
      {entry("en", "US"), {{"en-US", "en-GB"}}, {}, {"en-GB/-1"}},
      {entry("en", "US"), {{"en-US", "en_gb"}}, {}, {"en-GB/-1"}},
      {entry("de"), {}, {{"de", {"de-AT", "de-CH", "de_AT"}}}, {"de/12", "de-AT/-1", "de-CH/-1"}},
      {entry("de"), {{"de", "de-DE"}}, {{"de", {"de", "de-AT"}}}, {"de-DE/-1", "de/12", "de-AT/-1"}},
      {entry("zh", "TW", "Hant"), {{"zh-Hant-TW", "zh#Hant"}}, {}, {"zh-Hant/-1"}},
      {entry("zh", "TW", "Hant"), {{"zh_TW#Hant", "zh"}}, {}, {"zh-Hant-TW/12"}},
      {entry("PT", "br"), {}, {}, {"pt-BR/12"}},
  };
  // An alias replaces the code, and its target may use underscore and lower case; an expansion
  // adds copies after the original and drops the repeat written as de_AT; with an alias and an
  // expansion for de, the aliased copy comes first and the expansion's own code de gives back the
  // original with id 12; the alias key zh_TW#Hant does not match its entry, which stays as it is;
  // PT with br is shown as pt-BR.
  for (const Row &row : rows) {
    SCOPED_TRACE(languageCode(row.file));
    EXPECT_EQ(codes(processAliasesAndExpansions(row.aliases, row.expansions, row.file)), row.expected);
  }
}

TEST(LanguageSets, aCopyKeepsTheFileButDropsTheLanguageDetails) {
  const DownloadFile original = entry("en", "US");
  const std::vector<DownloadFile> files = processAliasesAndExpansions({{"en-US", "en-GB"}}, {}, original);
  ASSERT_EQ(files.size(), 1u);
  DownloadFile expected = original;
  expected.region = "GB";
  expected.langName = "";
  expected.langNameEn = "";
  expected.langParlentoId = -1;
  // A copy keeps file, path and types, takes the new region, and loses both names, the plural rule
  // and the id, which becomes -1.
  expected.langPluralJs.reset();
  EXPECT_EQ(files[0], expected);
  const DownloadFile unchanged = entry("PT", "br");
  // With no alias or expansion the entry comes back unchanged, still holding PT and br; only
  // languageCode normalises them.
  EXPECT_EQ(processAliasesAndExpansions({}, {}, unchanged).at(0), unchanged);
}

TEST(LanguageSets, anUndecodableCodeFailsTheDownload) {
  struct Row {
    DownloadFile file;
    tools::LanguageAliases aliases;
    tools::LanguageExpansions expansions;
    const char *message;
  };
  // A five-character region, an alias target and an expansion target each fail the same way, the
  // last even after the valid de-AT before it.
  const Row rows[] = {
      {entry("xx", "12345"), {}, {}, "Invalid language code `xx-12345`."},
      {entry("de"), {{"de", "de-ABCDE"}}, {}, "Invalid language code `de-ABCDE`."},
      {entry("de"), {}, {{"de", {"de-AT", "x-y-zzzzzz"}}}, "Invalid language code `x-y-zzzzzz`."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.message);
    try {
      processAliasesAndExpansions(row.aliases, row.expansions, row.file);
      ADD_FAILURE() << "no exception";
    } catch (const exceptions::DownloadException &e) {
      // The message is compared through messageText as one plain string.
      EXPECT_EQ(testing_support::messageText(e.message()), row.message);
    }
  }
}

using SkipExcludedLang = ConsoleTest;

TEST_F(SkipExcludedLang, matchesEitherFormExactlyAndReportsAsAsked) {
  std::set<std::string> reported;
  const std::vector<std::string> excluded = {"sr_RS#Latn", "zh#Hant", "en-US", "EN-gb"};
  // Codes are matched exactly in either form: sr_RS#Latn and zh#Hant match their entries, while
  // EN-gb does not match en-GB.
  EXPECT_TRUE(skipExcludedLang(excluded, entry("sr", "RS", "Latn"), reported, false, false));
  EXPECT_TRUE(skipExcludedLang(excluded, entry("sr", "RS", "Latn"), reported, false, false));
  EXPECT_TRUE(skipExcludedLang(excluded, entry("zh", "", "Hant"), reported, true, false));
  EXPECT_TRUE(skipExcludedLang(excluded, entry("zh", "", "Hant"), reported, true, false));
  EXPECT_TRUE(skipExcludedLang(excluded, entry("en", "US"), reported, true, true));
  EXPECT_FALSE(skipExcludedLang(excluded, entry("en", "GB"), reported, true, false));
  EXPECT_FALSE(skipExcludedLang(excluded, entry("de"), reported, true, false));
  // With the fourth argument false a code is announced only the first time, with it true on every
  // match, and with the fifth argument true nothing is printed; every skipped code still lands in
  // reported.
  EXPECT_EQ(output(), "Skipping excluded language `sr-Latn-RS`.\n"
                      "Skipping excluded language `zh-Hant`.\n"
                      "Skipping excluded language `zh-Hant`.\n");
  EXPECT_EQ(reported, (std::set<std::string>{"sr-Latn-RS", "zh-Hant", "en-US"}));
}

using PrintFile = ConsoleTest;

TEST_F(PrintFile, printsTheHeaderBlockWithNonBlankDetails) {
  DownloadFile file = entry("en", "US");
  file.path = "res/values";
  file.module = "  ";
  file.productFlavors = {"free", "dim:paid"};
  // The blank module is left out of the block, while the product flavors are printed as given,
  // joined by spaces.
  printFile("File", file);
  DownloadFile bare = entry("de");
  bare.types = {};
  // With no types the type line is dropped, and the unset path is shown as (empty).
  printFile("Converted file", bare);
  EXPECT_EQ(output(), "\n-----\n\n"
                      "File: strings.xml [en-US]\n"
                      " - path: res/values\n"
                      " - type: android\n"
                      " - product flavors: free dim:paid\n"
                      "\n"
                      "-----\n\n"
                      "Converted file: strings.xml [de]\n"
                      " - path: (empty)\n"
                      "\n");
  // The block ends with a blank line, which printFile records in wasBlank.
  EXPECT_TRUE(wasBlank);
}

} // namespace language_sets_test
} // namespace cli::commands::impl::download
