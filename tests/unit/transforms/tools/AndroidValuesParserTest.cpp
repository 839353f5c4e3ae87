#include "cli/transforms/tools/AndroidValuesParser.hpp"

#include <gtest/gtest.h>
#include <string>

using cli::transforms::tools::AndroidValuesParser;

TEST(AndroidValuesParser, tableHasFiftyFiveRowsInOrder) {
  const auto &rows = AndroidValuesParser::defaultQualifierPatterns();
  ASSERT_EQ(rows.size(), 55U);
  EXPECT_EQ(rows.front(), "values");
  EXPECT_EQ(rows[1], "mcc<N>");
  EXPECT_EQ(rows[39], "<N>dpi");
  EXPECT_EQ(rows[47], "12key");
  EXPECT_EQ(rows.back(), "v<N>");
  EXPECT_EQ(AndroidValuesParser::instance().qualifierPatterns(), rows);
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
  const AndroidValuesParser parser({"a.b<N>", "x(y)"});
  EXPECT_TRUE(parser.isQualifier("a.b12"));
  EXPECT_FALSE(parser.isQualifier("axb12"));
  EXPECT_TRUE(parser.isQualifier("X(Y)"));
  EXPECT_FALSE(parser.isQualifier("values"));
}
