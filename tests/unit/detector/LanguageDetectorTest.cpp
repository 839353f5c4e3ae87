/*
 * Checks LanguageDetector::detectLanguage on folder paths and on file names, comparing each
 * result's text form or "absent". Three detectors are registered. A recognised platform folder
 * gives an authoritative result; otherwise a token scan finds language, region and script and cuts
 * them out, leaving "folder" or "file" in the gap. A fuzz loop checks that any input is handled
 * without throwing and that results stay within bounds.
 */
#include "cli/detector/LanguageDetector.hpp"

#include "transforms/FuzzInputs.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace language_detector_test {

using cli::detector::DetectResult;
using cli::detector::LanguageDetector;

struct Row {
  std::string input;
  std::string expected; // the text form of the result, or "absent"
};

// Turns a miss into "absent" so that every row compares as one string.
std::string detect(const std::string &input, bool isFile) {
  const std::optional<DetectResult> result = LanguageDetector::instance().detectLanguage(input, isFile);
  return result ? toString(*result) : "absent";
}

// Expected text of a token-scan result, which is never authoritative.
std::string scanned(const std::string &language, const std::string &region, const std::string &script,
                    const std::string &path, const std::string &file) {
  return toString(DetectResult{language, region, script, path, file, false});
}

// The failure marker text and the count of three detectors are pinned.
TEST(LanguageDetector, failureMarkerAndDetectorOrder) {
  EXPECT_EQ(LanguageDetector::failureMarker, ":autodetect-failed");
  EXPECT_EQ(LanguageDetector::instance().detectors().size(), 3U);
}

TEST(LanguageDetector, paths) {
  // A code in a middle segment becomes "folder", while a trailing code leaves the rest as is, e.g.
  // "locales/en/x" gives "locales/folder/x" but "locales/en" gives "locales/". Leading separators
  // are dropped, backslashes are kept, and a code joined by "-" or "_" is cut with its joiner,
  // e.g. "x/app-en/y" gives "x/app/y". "en/de/x" reads de as en's region DE, while "de/en/x" finds
  // en and keeps de.
  const Row rows[] = {
      {"locales/en/x", scanned("en", "", "", "locales/folder/x", "")},
      {"locales/en", scanned("en", "", "", "locales/", "")},
      {"en", scanned("en", "", "", "", "")},
      {"en/x", scanned("en", "", "", "/x", "")},
      {"x/app-en/y", scanned("en", "", "", "x/app/y", "")},
      {"en_x/y", scanned("en", "", "", "x/y", "")},
      {"translations/de_DE/file", scanned("de", "DE", "", "translations/folder/file", "")},
      {"src/locale/fr-FR-messages", scanned("fr", "FR", "", "src/locale/messages", "")},
      {"lang/zh-Hant-TW/x", scanned("zh", "TW", "Hant", "lang/folder/x", "")},
      {"locale/de/LC_MESSAGES", scanned("de", "", "", "locale/folder/LC_MESSAGES", "")},
      {"de/en/x", scanned("en", "", "", "de/folder/x", "")},
      {"en/de/x", scanned("en", "DE", "", "/x", "")},
      {"my/strings", "absent"},
      {"./en", scanned("en", "", "", "./", "")},
      {"", "absent"},
      {"/", "absent"},
      {"/locales/en/", scanned("en", "", "", "locales/", "")},
      {"\\locales\\en\\x", scanned("en", "", "", "locales\\folder\\x", "")},
      {"en_US", scanned("en", "US", "", "", "")},
      {"ast/x", "absent"}, // a path knows only two-letter languages
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(detect(row.input, false), row.expected);
  }
}

TEST(LanguageDetector, fileNames) {
  // A code with only the extension left becomes "file", e.g. "de.json" gives "file.json".
  // Otherwise one joiner goes with the code, so "messages.de.json" gives "messages.json" and
  // "en--us.json" keeps "-us.json". Three-letter codes count here but not in paths.
  const Row rows[] = {
      {"de.json", scanned("de", "", "", "", "file.json")},
      {"messages.de.json", scanned("de", "", "", "", "messages.json")},
      {"app.fr.yml", scanned("fr", "", "", "", "app.yml")},
      {"strings_de_DE.json", scanned("de", "DE", "", "", "strings.json")},
      {"de_DE.json", scanned("de", "DE", "", "", "file.json")},
      {"en-US.json", scanned("en", "US", "", "", "file.json")},
      {"zh-Hant-TW.json", scanned("zh", "TW", "Hant", "", "file.json")},
      {"es-419.json", scanned("es", "419", "", "", "file.json")},
      {"notes_de.json", scanned("de", "", "", "", "notes.json")},
      {"de_notes.json", scanned("de", "", "", "", "notes.json")},
      {"de.tar.gz", scanned("de", "", "", "", "tar.gz")},
      {"de-en.json", scanned("en", "", "", "", "de.json")},
      {"en--us.json", scanned("en", "", "", "", "-us.json")},
      {"de", scanned("de", "", "", "", "")},
      {"Localizable.strings", "absent"},
      {"strings.xml", "absent"},
      {"messages.po", "absent"},
      {"README.md", "absent"},
      {"de_LC_MESSAGES.po", scanned("de", "", "", "", "LC_MESSAGES.po")},
      {"my.json", scanned("my", "", "", "", "file.json")},
      {"ast.po", scanned("ast", "", "", "", "file.po")},
      // Platform detectors never answer for a file name.
      {"values-de", scanned("de", "", "", "", "values")},
      {"en.lproj", scanned("en", "", "", "", "file.lproj")},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(detect(row.input, true), row.expected);
  }
}

TEST(LanguageDetector, platformDetectorsComeFirstAndAreAuthoritative) {
  // A recognised resource folder loses its qualifier ("res/values-de" gives "res/values") or is
  // renamed ("ios/en.lproj" gives "ios/Base.lproj").
  const Row rows[] = {
      {"res/values-b+sr+Latn", toString(DetectResult{"sr", "", "Latn", "res/values", "", true})},
      {"res/values-de", toString(DetectResult{"de", "", "", "res/values", "", true})},
      {"ios/en.lproj", toString(DetectResult{"en", "", "", "ios/Base.lproj", "", true})},
      // A rejected folder falls through to the next detector and then to the token scan.
      {"res/values-xx/de", scanned("de", "", "", "res/values-xx/", "")},
      {"ios/english.lproj/fr", scanned("fr", "", "", "ios/english.lproj/", "")},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(detect(row.input, false), row.expected);
  }
}

TEST(LanguageDetector, nonAsciiTextKeepsItsPlace) {
  // The text around a cut keeps non-ASCII characters and the raw bytes of the last row unchanged.
  const Row rows[] = {
      // Lower-casing "İ" gives two characters; the scan still keeps one character per character.
      {"İstanbul/en/x", scanned("en", "", "", "İstanbul/folder/x", "")},
      {"İİİİ/de_DE/ß", scanned("de", "DE", "", "İİİİ/folder/ß", "")},
      {"日本語/zh-Hant/テスト", scanned("zh", "", "Hant", "日本語/folder/テスト", "")},
      {"ΣΣ-en", scanned("en", "", "", "ΣΣ", "")},
      {"x\xFF/en/\xFE", scanned("en", "", "", "x\xFF/folder/\xFE", "")},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(detect(row.input, false), row.expected);
  }
  // "ü.de" finds nothing, so "de" after the only dot is not read as a code, unlike the bare name
  // "de".
  const Row files[] = {
      {"İİ_de.json", scanned("de", "", "", "", "İİ.json")},
      {"de_Ünïcödé.json", scanned("de", "", "", "", "Ünïcödé.json")},
      {"ü.de", "absent"},
      // The Kelvin sign lower-cases to one "k", so it is read as one: "Kde" is the language "kde".
      {"\u212Ade.json", scanned("kde", "", "", "", "file.json")},
      {"\u212Ade_x.json", scanned("kde", "", "", "", "x.json")},
      // "İ" lower-cases to two characters; it stays one separator, so it neither joins a code nor shifts one.
      {"İn.json", "absent"},
      {"İde.json", scanned("de", "", "", "", "file.json")},
  };
  for (const Row &row : files) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(detect(row.input, true), row.expected);
  }
}

// Each of 3000 generated inputs is tried as a path and as a file. Any result must have a language,
// must not contain "@~LC_MESSAGES~@" in its path, and, when it comes from the scan, must fill only
// the field for the chosen mode.
TEST(LanguageDetector, randomAndAdversarialInputsNeverFail) {
  for (const std::string &input : fuzz::inputs(3000)) {
    for (bool isFile : {false, true}) {
      SCOPED_TRACE(input.substr(0, 80) + (isFile ? " (file)" : " (path)"));
      std::optional<DetectResult> result;
      ASSERT_NO_THROW(result = LanguageDetector::instance().detectLanguage(input, isFile));
      if (!result) {
        continue;
      }
      EXPECT_FALSE(result->language.empty());
      EXPECT_EQ(result->path.find("@~LC_MESSAGES~@"), std::string::npos);
      if (!result->authoritative) {
        // A cut removes the code and adds at most "folder" or "file".
        EXPECT_LE((isFile ? result->file : result->path).size(), input.size() + 6);
        EXPECT_TRUE(isFile ? result->path.empty() : result->file.empty());
      }
    }
  }
}

} // namespace language_detector_test
