/*
 * Checks IosLprojDetector, which reads a language, optional script and optional region from a
 * <locale>.lproj folder and rewrites the folder to Base.lproj, so every language of a file shares
 * one neutral path.
 */
#include "cli/detector/detectors/IosLprojDetector.hpp"

#include <gtest/gtest.h>
#include <string>

namespace ios_lproj_detector_test {

using cli::detector::DetectResult;
using cli::detector::detectors::IosLprojDetector;

std::string detect(const std::string &path, bool isFile = false) {
  const auto result = IosLprojDetector().detect(path, isFile);
  return result ? toString(*result) : "absent";
}

std::string found(const std::string &language, const std::string &region, const std::string &script,
                  const std::string &path) {
  return toString(DetectResult{language, region, script, path, "", true});
}

TEST(IosLprojDetector, detect) {
  struct Row {
    std::string path;
    std::string expected;
  };
  // Hyphen and underscore both separate subtags and an unknown trailing subtag is dropped. Every
  // .lproj segment becomes Base.lproj while the first one supplies the locale, backslashes become
  // slashes, and the suffix matches in any case and keeps its case. Base, unknown names, extra
  // suffixes and an empty name are absent, and non-ASCII text elsewhere passes through unchanged.
  const Row rows[] = {
      {"ios/App/en.lproj", found("en", "", "", "ios/App/Base.lproj")},
      {"ios/zh-Hans.lproj", found("zh", "", "Hans", "ios/Base.lproj")},
      {"ios/pt-BR.lproj", found("pt", "BR", "", "ios/Base.lproj")},
      {"ios/zh_Hant_TW.lproj", found("zh", "TW", "Hant", "ios/Base.lproj")},
      {"ios/es-419.lproj", found("es", "419", "", "ios/Base.lproj")},
      {"ios/en-GB-x.lproj", found("en", "GB", "", "ios/Base.lproj")},
      {"ios/en.lproj/sub/fr.lproj", found("en", "", "", "ios/Base.lproj/sub/Base.lproj")},
      {"ios\\de.lproj", found("de", "", "", "ios/Base.lproj")},
      {"ios/EN.LPROJ", found("en", "", "", "ios/Base.LPROJ")},
      {"ios/Base.lproj", "absent"},
      {"ios/english.lproj", "absent"},
      {"ios/en.lproj.bak", "absent"},
      {"ios/.lproj", "absent"},
      {"İ/en.lproj", found("en", "", "", "İ/Base.lproj")},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(detect(row.path), row.expected);
  }
  // A file is never detected.
  EXPECT_EQ(detect("ios/en.lproj", true), "absent");
}

} // namespace ios_lproj_detector_test
