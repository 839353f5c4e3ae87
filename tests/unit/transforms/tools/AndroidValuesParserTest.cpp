/*
 * Tests for AndroidValuesParser, which tells whether one dash-separated part of an Android
 * resource folder name is a qualifier. They check the default table of patterns, in which "<N>"
 * stands for a number, that the shared instance uses that table, which spellings and cases a
 * pattern accepts, and that a custom table is matched literally apart from "<N>".
 */
#include "cli/transforms/tools/AndroidValuesParser.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace android_values_parser_test {

using cli::transforms::tools::AndroidValuesParser;

TEST(AndroidValuesParser, tableHasFiftyFiveRowsInOrder) {
  const auto &rows = AndroidValuesParser::defaultQualifierPatterns();
  const std::vector<std::string> expected{
      "values",     "mcc<N>",    "mnc<N>",      "ldrtl",      "ldltr",     "sw<N>dp",  "w<N>dp", "h<N>dp",
      "small",      "normal",    "large",       "xlarge",     "long",      "notlong",  "round",  "notround",
      "widecg",     "nowidecg",  "highdr",      "lowdr",      "port",      "land",     "car",    "desk",
      "television", "appliance", "watch",       "vrheadset",  "night",     "notnight", "ldpi",   "mdpi",
      "hdpi",       "xhdpi",     "xxhdpi",      "xxxhdpi",    "nodpi",     "tvdpi",    "anydpi", "<N>dpi",
      "notouch",    "finger",    "keysexposed", "keyshidden", "keyssoft",  "nokeys",   "qwerty", "12key",
      "navexposed", "navhidden", "nonav",       "dpad",       "trackball", "wheel",    "v<N>"};
  ASSERT_EQ(rows.size(), 55U);
  EXPECT_EQ(rows, expected);
  // The shared instance is built from the same default table.
  EXPECT_EQ(AndroidValuesParser::instance().qualifierPatterns(), rows);
  // Each row accepts its own instance, a number standing for "<N>".
  for (const std::string &row : rows) {
    SCOPED_TRACE(row);
    std::string instance = row;
    if (const std::size_t at = instance.find("<N>"); at != std::string::npos) {
      // "<N>" is replaced with 160, so "sw<N>dp" is tested as "sw600dp"'s shape "sw160dp".
      instance.replace(at, 3, "160");
    }
    EXPECT_TRUE(AndroidValuesParser::instance().isQualifier(instance));
  }
}

TEST(AndroidValuesParser, isQualifier) {
  const AndroidValuesParser &parser = AndroidValuesParser::instance();
  for (const std::string part :
       {"values", "land", "Land", "sw600dp", "v21", "mcc310", "12key", "xxhdpi", "480dpi", "w820dp", "NIGHT"}) {
    SCOPED_TRACE(part);
    EXPECT_TRUE(parser.isQualifier(part));
  }
  for (const std::string part : {"SW600DP", "V21", "v", "en", "rUS", "sw600", "v21a", "", "länd", "v２１"}) {
    SCOPED_TRACE(part);
    EXPECT_FALSE(parser.isQualifier(part));
  }
}

TEST(AndroidValuesParser, customRowsAreTakenLiterallyAroundNumbers) {
  // '.' and the parentheses are matched as themselves, not as pattern syntax, and a custom table
  // replaces the default rows instead of adding to them.
  const AndroidValuesParser parser({"a.b<N>", "x(y)"});
  EXPECT_TRUE(parser.isQualifier("a.b12"));
  EXPECT_FALSE(parser.isQualifier("axb12"));
  EXPECT_TRUE(parser.isQualifier("X(Y)"));
  EXPECT_FALSE(parser.isQualifier("values"));
}

} // namespace android_values_parser_test
