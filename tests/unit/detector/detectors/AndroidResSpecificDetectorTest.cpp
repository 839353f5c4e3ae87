/*
 * Checks AndroidResSpecificDetector, which finds a language and an optional rRegion qualifier in
 * an Android values-… folder and returns the folder path with those qualifiers taken out. The
 * detector is built once from AndroidValuesParser's default qualifier table, and detect() and
 * found() reduce each outcome to one comparable string, with an empty script, an empty fifth field
 * and true.
 */
#include "cli/detector/detectors/AndroidResSpecificDetector.hpp"

#include "cli/transforms/tools/AndroidValuesParser.hpp"

#include <gtest/gtest.h>
#include <string>

namespace android_res_specific_detector_test {

using cli::detector::DetectResult;
using cli::detector::detectors::AndroidResSpecificDetector;

// The table's first row is skipped, so the 54 patterns start at mcc<N> and end at v<N>; the
// function-local static builds the detector once for all tests.
const AndroidResSpecificDetector &detector() {
  const auto &table = cli::transforms::tools::AndroidValuesParser::defaultQualifierPatterns();
  static const AndroidResSpecificDetector instance(std::vector<std::string>(table.begin() + 1, table.end()));
  return instance;
}

std::string detect(const std::string &path, bool isFile = false) {
  const auto result = detector().detect(path, isFile);
  return result ? toString(*result) : "absent";
}

std::string found(const std::string &language, const std::string &region, const std::string &path) {
  return toString(DetectResult{language, region, "", path, "", true});
}

TEST(AndroidResSpecificDetector, holdsTheQualifierRowsAfterValues) {
  ASSERT_EQ(detector().qualifierPatterns().size(), 54U);
  EXPECT_EQ(detector().qualifierPatterns().front(), "mcc<N>");
  EXPECT_EQ(detector().qualifierPatterns().back(), "v<N>");
}

TEST(AndroidResSpecificDetector, detect) {
  struct Row {
    std::string path;
    std::string expected;
  };
  // Qualifiers before the language (land, sw600dp, mcc/mnc) and after it (v21) stay in the path.
  // Detection ignores case but removal does not: "EN" and "rus" are recognized yet stay in the
  // path, "rUS" alone is read as the language "rus", and of two region qualifiers the last one
  // wins while the first stays.
  const Row rows[] = {
      {"app/src/main/res/values-de", found("de", "", "app/src/main/res/values")},
      {"res/values-en-rUS", found("en", "US", "res/values")},
      {"res/values-en-rUS-v21", found("en", "US", "res/values-v21")},
      {"res/values-land-fr-rCA", found("fr", "CA", "res/values-land")},
      {"res/values-sw600dp-de", found("de", "", "res/values-sw600dp")},
      {"res/values-mcc310-mnc004-en", found("en", "", "res/values-mcc310-mnc004")},
      {"res/values-es-r419", found("es", "419", "res/values")},
      {"res/values-en-rGB-rUS", found("en", "US", "res/values-rGB")},
      {"res/values-night", "absent"},
      {"res/values-xx", "absent"},
      {"res/values-en-rZZ", "absent"},
      {"res/values-rUS", found("rus", "", "res/values-rUS")},
      {"res/values-EN", found("en", "", "res/values-EN")},
      {"res/values-en-rus", found("en", "US", "res/values-rus")},
      {"res/values-fr-", found("fr", "", "res/values-")},
      {"res\\values-de\\x", found("de", "", "res\\values\\x")},
      {"res/Values-de", "absent"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(detect(row.path), row.expected);
  }
  // A file is never detected, even with a matching folder name.
  EXPECT_EQ(detect("res/values-de", true), "absent");
}

TEST(AndroidResSpecificDetector, removesTheCodeOnlyInsideTheMatchedFolder) {
  // The same text in other folders stays, so every language of one file maps to the same neutral path.
  struct Row {
    std::string path;
    std::string expected;
  };
  // Parent folders keep their text even when it looks like a qualifier, and in a nested case only
  // the first values folder is rewritten.
  const Row rows[] = {
      {"my-entries/values-en", found("en", "", "my-entries/values")},
      {"my-entries/values-de", found("de", "", "my-entries/values")},
      {"app-en-rUS/res/values-en-rUS", found("en", "US", "app-en-rUS/res/values")},
      {"res/values-de/x/values-de", found("de", "", "res/values/x/values-de")},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(detect(row.path), row.expected);
  }
}

} // namespace android_res_specific_detector_test
