/*
 * Tests the registry of transform operations by running each operation text through a one-rule
 * Transformer, so parameter expansion, trimming and %name% decoding happen as in a real rule.
 * Result tables compare the transformed value. Failure tables check that a
 * TransformOperationFailedException carries the registry name, the operation text as written and
 * the reason. Further tests cover registry order and lower-case lookup, the print operation's
 * console output, language detection and formatting, and the Android source-set operations.
 */
#include "cli/transforms/OperationsManager.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/transforms/TransformExceptions.hpp"
#include "cli/transforms/Transformer.hpp"
#include "cli/transforms/operations/DetectLangOperation.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace operations_manager_test {

using cli::config::TransformationRule;
using cli::transforms::OperationsManager;
using cli::transforms::Transformer;
using cli::transforms::TransformOperationFailedException;

// Runs one operation text the way a rule does: parameters expanded, trimmed and decoded first.
std::string runOperation(const std::string &value, const std::string &operation) {
  // Rule r expands ${v} to the given value and applies the one operation; processing ${r} returns
  // that rule's result.
  Transformer transformer({TransformationRule{"r", "${v}", {operation}}}, {{"v", value}}, "upload");
  return transformer.process("${r}");
}

struct Row {
  std::string value;
  std::string operation;
  std::string expected;
};

// value defaults to "value" because most failures come from the parameters, not from the input.
struct FailureRow {
  std::string operation;
  std::string opName;
  std::string reason;
  std::string value = "value";
};

void expectResults(const std::vector<Row> &rows) {
  for (const Row &row : rows) {
    SCOPED_TRACE(row.operation + " on '" + row.value + "'");
    EXPECT_EQ(runOperation(row.value, row.operation), row.expected);
  }
}

// A row fails if nothing is thrown; any other exception type escapes and fails the whole test.
void expectFailures(const std::vector<FailureRow> &rows) {
  for (const FailureRow &row : rows) {
    SCOPED_TRACE(row.operation);
    try {
      (void)runOperation(row.value, row.operation);
      ADD_FAILURE() << "expected a failure";
    } catch (const TransformOperationFailedException &error) {
      EXPECT_EQ(error.name, row.opName);
      EXPECT_EQ(error.operation, row.operation);
      EXPECT_EQ(error.reason, row.reason);
    }
  }
}

// Shared reasons are compared exactly, so their wording must match the operations' messages.
const std::string kOne = "The operation expects one parameter that cannot be empty.";
const std::string kNone = "The parameter must not be provided for this operation.";
const std::string kSrc = "The input text is not containing Android's src/ as a path element.";

TEST(OperationsManager, registryHoldsTheOperationsInOrder) {
  const std::vector<std::string> expected{"androidBuildType",
                                          "androidProductFlavors",
                                          "append",
                                          "capitalize",
                                          "capitalizeWords",
                                          "detectLang",
                                          "formatLang",
                                          "lowerCase",
                                          "prepend",
                                          "print",
                                          "remove",
                                          "removePrefix",
                                          "removeSuffix",
                                          "replace",
                                          "set",
                                          "substringAfterLast",
                                          "substringAfter",
                                          "substringBeforeLast",
                                          "substringBefore",
                                          "trimEnd",
                                          "trimStart",
                                          "upperCase"};
  std::vector<std::string> names;
  for (const auto &operation : OperationsManager::instance().operations()) {
    names.push_back(operation->opName());
  }
  // The order is the registry's own, not alphabetical; for example substringAfterLast comes before
  // substringAfter.
  EXPECT_EQ(names, expected);
  const auto *detect = dynamic_cast<const cli::transforms::operations::DetectLangOperation *>(
      OperationsManager::instance().find("detectlang"));
  ASSERT_NE(detect, nullptr);
  // The same two methods the unknown-method failure lists in its message.
  EXPECT_EQ(detect->methods(), (std::vector<std::string>{"android", "suffix"}));
  EXPECT_EQ(OperationsManager::instance().find("detectLang"), nullptr); // lookups take the lower-case name
  EXPECT_EQ(OperationsManager::instance().find(""), nullptr);
}

TEST(OperationsManager, textOperations) {
  // Parameters are trimmed, so " x " appends "x" and a real space needs %space%; %comma% keeps a
  // comma inside one parameter. remove and replace go left to right without overlap: "aaa" minus
  // "aa" leaves "a", and replacing aa with b gives "ba". capitalizeWords:false skips the first
  // space-separated piece, so " hello world" capitalizes "hello" because that piece is empty.
  // "LOWERCASE" still finds lowerCase. "é" counts as one character for trimStart even though it
  // takes two bytes. $1 stays literal.
  expectResults({
      {"file", "append:.json", "file.json"},
      {"file", "append: x ", "filex"},
      {"file", "append:%space%x", "file x"},
      {"file", "append:a%comma%b", "filea,b"},
      {"1.2", "prepend:release-", "release-1.2"},
      {"", "capitalize", ""},
      {"über", "capitalize", "Über"},
      {"Über", "capitalize", "Über"},
      {"hELLO", "capitalize", "HELLO"},
      {"hello big world", "capitalizeWords", "Hello Big World"},
      {"hello big world", "capitalizeWords:false", "hello Big World"},
      {"hello big world", "capitalizeWords: true ", "Hello Big World"},
      {" hello world", "capitalizeWords:false", " Hello World"},
      {"my  app name", "capitalizeWords:false", "my  App Name"},
      {"ÉLAN Übel", "lowerCase", "élan übel"},
      {"straße", "upperCase", "STRASSE"},
      {"İ", "LOWERCASE", "i\xCC\x87"},
      {"aaa", "remove:aa", "a"},
      {"a-b-c", "remove:-", "abc"},
      {"abc", "removePrefix:x", "abc"},
      {"xxabc", "removePrefix:x", "xabc"},
      {"strings.xml.xml", "removeSuffix:.xml", "strings.xml"},
      {"en-US-x", "replace:-,_", "en_US_x"},
      {"a-b", "replace:-,", "ab"},
      {"aaa", "replace:aa,b", "ba"},
      {"a>b", "replace:%bracket%,$1", "a$1b"},
      {"anything", "set:", ""},
      {"anything", "set:fixed", "fixed"},
      {"src/main/res", "substringAfterLast:/", "res"},
      {"res", "substringAfterLast:/", "res"},
      {"a.b.c", "substringAfter:.", "b.c"},
      {"a.b.c", "substringBefore:.", "a"},
      {"a.b.c", "substringBeforeLast:.", "a.b"},
      {"abc", "substringBefore:x", "abc"},
      {"a \t", "trimEnd", "a"},
      {"\u3000a\u00A0", "trimStart", "a\u00A0"},
      {"a  ", "trimEnd:%space%", "a"},
      {"--a--", "trimEnd:-", "--a"},
      {"--a--", "trimStart:-", "a--"},
      {"007", "trimStart:0", "7"},
      {"ééa", "trimStart:é", "a"},
  });
}

TEST(OperationsManager, textOperationFailuresQuoteTheirReasons) {
  // A comma splits parameters, so append:a,b has two parameters and fails. Operation names match
  // in any case, but capitalizeWords values must be exactly true or false.
  expectFailures({
      {"append", "append", kOne},
      {"append:", "append", kOne},
      {"append:a,b", "append", kOne},
      {"prepend", "prepend", kOne},
      {"lowerCase:", "lowerCase", kNone},
      {"upperCase:x", "upperCase", kNone},
      {"capitalize:", "capitalize", kNone},
      {"capitalizeWords:yes", "capitalizeWords", "The parameter must be `true` or `false`."},
      {"capitalizeWords:TRUE", "capitalizeWords", "The parameter must be `true` or `false`."},
      {"capitalizeWords:true,false", "capitalizeWords", "The operation expects one or no parameters."},
      {"remove:", "remove", kOne},
      {"removePrefix", "removePrefix", kOne},
      {"removeSuffix:a,b", "removeSuffix", kOne},
      {"replace:-", "replace", "The operation expects 2 parameters."},
      {"replace:a,b,c", "replace", "The operation expects 2 parameters."},
      {"replace:,x", "replace", "The first parameter must not be empty."},
      {"set", "set", "The operation expects one parameter."},
      {"set:a,b", "set", "The operation expects one parameter."},
      {"substringAfterLast", "substringAfterLast", kOne},
      {"substringAfter:", "substringAfter", kOne},
      {"substringBeforeLast:a,", "substringBeforeLast", kOne},
      {"substringBefore", "substringBefore", kOne},
      {"trimEnd:ab", "trimEnd", "The parameter must be single character."},
      {"trimEnd:", "trimEnd", "The parameter must be single character."},
      {"trimEnd:a,b", "trimEnd", "The operation expects 1 parameter."},
      {"trimStart:xy", "trimStart", "The parameter must be single character."},
      {"trimStart:a,b", "trimStart", "The operation expects 1 parameter."},
      {"prepend:", "prepend", kOne},
      {"remove", "remove", kOne},
      // The failure carries the registry's spelling of the name and the text as written.
      {"APPEND: ", "append", kOne},
  });
}

TEST(OperationsManager, printWritesABoldLineAndKeepsTheValue) {
  struct PrintRow {
    std::string operation;
    std::string printed;
  };
  const PrintRow rows[] = {
      {"print:Path:%space%", "Path: res/values"}, {"print", "res/values"}, {"print:a,b", "ares/values"}};
  for (const PrintRow &row : rows) {
    SCOPED_TRACE(row.operation);
    // Set before each row so that every capture starts from the same state, and the expected text
    // begins with a newline.
    cli::wasBlank = false;
    testing::internal::CaptureStdout();
    const std::string result = runOperation("res/values", row.operation);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, "res/values");
    const std::string expectedLine =
        cli::GLOBAL_USE_COLORS ? cli::colors().BOLD + row.printed + cli::colors().RESET : row.printed;
    EXPECT_EQ(output, "\n" + expectedLine + "\n");
  }
}

TEST(OperationsManager, detectLangAndroid) {
  // Only a lower-case "values" folder counts, otherwise the result is unknown. values with no
  // language qualifier gives inherited. The language is lower-cased and the r-prefixed region
  // upper-cased, so EN-rus becomes en-US. b+ parts join with dashes, and an mcc qualifier is
  // skipped. A lone rGB is taken as the language "rgb".
  expectResults({
      {"app/src/main/res/values-en-rGB/strings.xml", "detectLang:android", "en-GB"},
      {"res/values-de/strings.xml", "detectLang:android", "de"},
      {"res/values/strings.xml", "detectLang:android", "inherited"},
      {"res/values-night-land/colors.xml", "detectLang:android", "inherited"},
      {"res/drawable/icon.png", "detectLang:android", "unknown"},
      {"res/Values-de/x.xml", "detectLang:android", "unknown"},
      {"values-es-r419", "detectLang:android", "es-419"},
      {"values-mcc310-en", "detectLang:android", "en"},
      {"values-b+zh+Hant+TW", "detectLang:android", "zh-Hant-TW"},
      {"values-EN-rus", "detectLang:android", "en-US"},
      {"values-fil", "detectLang:android", "fil"},
      {"values-rGB", "detectLang:android", "rgb"},
      {"values-land-rGB", "detectLang:android", "rgb"},
      {"values-en-", "detectLang:android", "en"},
      {"values-de/x", "detectLang:ANDROID", "de"},
      {"values-ü-rÜÜ", "detectLang:android", "rüü"}, // one character is no language; "rÜÜ" then is one
      {"values-üü-rÜÜ", "detectLang:android", "üü-ÜÜ"},
  });
}

TEST(OperationsManager, detectLangSuffixAndFailures) {
  // suffix reads the last _ or - separated part of the file name before its extension. A name
  // without such a part gives unknown, and the method name matches in any case.
  expectResults({
      {"locales/messages_de.json", "detectLang:suffix", "de"},
      {"i18n/app-zh_Hant_TW.po", "detectLang:suffix", "zh-Hant-TW"},
      {"strings.xml", "detectLang:suffix", "unknown"},
      {"a.b/strings", "detectLang:Suffix", "unknown"},
  });
  expectFailures({
      {"detectLang:auto", "detectLang", "Unknown detection method. Must be one of: android, suffix"},
      {"detectLang", "detectLang", "The operation expects one parameter."},
      {"detectLang:android,suffix", "detectLang", "The operation expects one parameter."},
  });
}

TEST(OperationsManager, formatLang) {
  const std::string templates = "formatLang:LL,LL-rRR,LL-SCRP,LL-SCRP-RR";
  // The template is chosen by the parts present: de uses the first, pt_BR the second, sr-Latn the
  // third and zh+Hant+TW the fourth. en_us falls back to the first, so a lower-case us is not read
  // as a region. In sr-RS-Latn the script is found even after the region.
  expectResults({
      {"de", templates, "de"},
      {"pt_BR", templates, "pt-rBR"},
      {"zh+Hant+TW", templates, "zh-Hant-TW"},
      {"sr-Latn", templates, "sr-Latn"},
      {"en_us", templates, "en"},
      {"sr-RS-Latn", "formatLang:LL,LL_RR,LL-SCRP,LL-SCRP_RR", "sr-Latn_RS"},
      {"es-419", "formatLang:LL,b+LL+RR,b+LL+SCRP,b+LL+SCRP+RR", "b+es+419"},
      {"de-DE", "formatLang:LL,LL%comma%RR,x,y", "de,DE"},
  });
  expectFailures({
      {templates, "formatLang", "The input string cannot be parsed to a valid language.", "EN"},
      {"formatLang:LL,LL-RR,LL-SCRP", "formatLang",
       "The operation expects 4 parameters: ll, ll-rr, ll-scrp, ll-scrp-rr"},
      {"formatLang", "formatLang", "The operation expects 4 parameters: ll, ll-rr, ll-scrp, ll-scrp-rr"},
  });
}

TEST(OperationsManager, androidSourceSetOperations) {
  // The build type is read from the source-set name after src/, and the last src/ wins, so the
  // nested paidRelease gives release. Parameter order does not matter, and main matches no type.
  // Each flavour parameter is a space-separated group reported as index:flavour; a group with no
  // match is skipped, so "demo full,staging prod" gives only 1:staging.
  expectResults({
      {"app/src/freeStagingDebug/res/values/strings.xml", "androidBuildType:debug,release", "debug"},
      {"src/main/res/values/strings.xml", "androidBuildType:debug,release", ""},
      {"src/freeDebug", "androidBuildType:release,debug", "debug"},
      {"src/freeDebug/x", "androidBuildType:Debug", ""}, // words are lower case
      {"src/freeDebug/app/src/paidRelease/x", "androidBuildType:debug,release", "release"},
      {"app/src/freeStagingDebug/res", "androidProductFlavors:free paid,staging prod", "0:free 1:staging"},
      {"app/src/freeStagingDebug/res", "androidProductFlavors:demo full,staging prod", "1:staging"},
      {"app/src/freeStagingDebug/res", "androidProductFlavors:demo,full", ""},
      {"app/src/freeStagingDebug/res", "androidProductFlavors:paid free", "0:free"},
  });
  expectFailures({
      {"androidBuildType:debug,release", "androidBuildType", kSrc, "app/res/values/strings.xml"},
      {"androidBuildType", "androidBuildType", "The operation expects at least one parameter."},
      {"androidProductFlavors", "androidProductFlavors", "The operation expects at least one parameter.",
       "app/src/main"},
      {"androidProductFlavors:free", "androidProductFlavors", kSrc, "source/main"},
  });
}

} // namespace operations_manager_test
