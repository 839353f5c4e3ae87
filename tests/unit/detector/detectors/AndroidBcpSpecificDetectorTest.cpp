/*
 * Table test for AndroidBcpSpecificDetector, which reads a values-b+… folder name and returns the
 * language, region and script with the neutral path that has the qualifier removed. detect() turns
 * each outcome into its text form or "absent", so every row compares one string, and found()
 * builds the expected DetectResult with an empty string and true in its last two fields.
 */
#include "cli/detector/detectors/AndroidBcpSpecificDetector.hpp"

#include <gtest/gtest.h>
#include <string>

namespace android_bcp_specific_detector_test {

using cli::detector::DetectResult;
using cli::detector::detectors::AndroidBcpSpecificDetector;

std::string detect(const std::string &path, bool isFile = false) {
  const auto result = AndroidBcpSpecificDetector().detect(path, isFile);
  return result ? toString(*result) : "absent";
}

std::string found(const std::string &language, const std::string &region, const std::string &script,
                  const std::string &path) {
  return toString(DetectResult{language, region, script, path, "", true});
}

TEST(AndroidBcpSpecificDetector, detect) {
  struct Row {
    std::string path;
    std::string expected;
  };
  // Script and region may come in either order and a three-digit region is accepted; a trailing
  // unknown subtag is dropped, but a three-letter region such as USA makes the folder absent.
  // Other qualifiers stay in the path, "values" and "b+" must be lower case while the codes are
  // normalized, only the first matching folder is rewritten, and backslashes are kept.
  const Row rows[] = {
      {"app/src/main/res/values-b+sr+Latn", found("sr", "", "Latn", "app/src/main/res/values")},
      {"res/values-b+zh+Hant+TW", found("zh", "TW", "Hant", "res/values")},
      {"res/values-b+sr+RS+Latn", found("sr", "RS", "Latn", "res/values")},
      {"res/values-b+es+419", found("es", "419", "", "res/values")},
      {"res/values-b+sr+Latn+RS+x", found("sr", "RS", "Latn", "res/values")},
      {"res/values-b+en+12345", found("en", "", "", "res/values")},
      {"res/values-b+en+USA", "absent"},
      {"res/values-night-b+de+DE", found("de", "DE", "", "res/values-night")},
      {"res/values-b+sr+Latn-v21", found("sr", "", "Latn", "res/values-v21")},
      {"res/values-B+sr", "absent"},
      {"res/Values-b+sr", "absent"},
      {"res/values-b+de/x/values-b+fr", found("de", "", "", "res/values/x/values-b+fr")},
      {"res/values-en-rUS/values-b+de", "absent"},
      {"res/values-b+xx", "absent"},
      {"res/values-b+", "absent"},
      {"res\\values-b+SR+latn", found("sr", "", "Latn", "res\\values")},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(detect(row.path), row.expected);
  }
  // A file is never detected, even when its name matches.
  EXPECT_EQ(detect("res/values-b+sr+Latn", true), "absent");
}

} // namespace android_bcp_specific_detector_test
