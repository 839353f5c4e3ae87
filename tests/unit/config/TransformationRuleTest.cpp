/*
 * Checks a transformation rule: a name alone decodes with an empty source and no operations,
 * unknown keys are skipped, and encoding writes all three fields with operations kept verbatim,
 * spaces included.
 */
#include "cli/config/TransformationRule.hpp"

#include "cli/tools/JsonSettings.hpp"

#include <gtest/gtest.h>

namespace transformation_rule_test {

namespace records = cli::tools::records;
using cli::config::TransformationRule;
using cli::tools::defaultJson;
using cli::tools::preparedJson;

TEST(TransformationRule, nameAloneGivesEmptySourceAndNoOperations) {
  const auto rule = records::fromJson<TransformationRule>(R"({"name": "t", "undeclared": 1})", preparedJson());
  EXPECT_EQ(rule, (TransformationRule{"t", "", {}}));
  EXPECT_EQ(records::toString(rule), "TransformationRule(name=t, source=, operations=[])");
  EXPECT_EQ(records::toJson(TransformationRule{"t", "s", {"a ", " b"}}, defaultJson()),
            R"({"name":"t","source":"s","operations":["a "," b"]})");
}

} // namespace transformation_rule_test
