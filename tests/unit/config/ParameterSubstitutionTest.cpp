/*
 * Checks substituteParameters, which replaces ${name} and ${name|default} placeholders in a text
 * from an ordered parameter map, and that it stays fast on very long inputs.
 */
#include "cli/config/ParameterSubstitution.hpp"

#include <gtest/gtest.h>
#include <string>

namespace parameter_substitution_test {

using cli::config::substituteParameters;
using cli::tools::records::OrderedMap;

TEST(ParameterSubstitution, replacesParametersAndDefaults) {
  const OrderedMap<std::string> withX{{"x", "1"}};
  const OrderedMap<std::string> emptyX{{"x", ""}};
  const OrderedMap<std::string> none;
  const OrderedMap<std::string> special{{"x", R"($1\"})"}, {"a|b", "bar"}};
  struct Row {
    const char *text;
    const OrderedMap<std::string> &params;
    const char *expected;
  };
  // A given value wins over the default, even when empty; the default is everything after the
  // first | and only a non-blank one is used; an unknown name without one stays literal; a value
  // is inserted as is and not scanned again; a placeholder with ${ inside its name is left alone,
  // while a line break in a name is allowed.
  const Row rows[] = {
      {"${x}", withX, "1"},
      {"${x|d}", withX, "1"},
      {"${x|d}", none, "d"},
      {"${x| d }", none, " d "},
      {"${x|}", none, "${x|}"},
      {"${x| }", none, "${x| }"},
      {"${x}", none, "${x}"},
      {"a${x}b", emptyX, "ab"},
      {"${a|b|c}", none, "b|c"},
      {"${a|b}", special, "b"},
      {"${}", withX, "${}"},
      {"${}${x}", withX, "${}1"},
      {"$${x}}", withX, "$1}"},
      {"${x}${x|2}${y|3}", withX, "113"},
      {"${x", withX, "${x"},
      {"${${x}}", withX, "${${x}}"},
      {"${line\nbreak|z}", none, "z"},
      {"{\"k\": \"${x}\"}", special, R"({"k": "$1\"}"})"},
      {"", withX, ""},
      {"plain text", withX, "plain text"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(substituteParameters(row.text, row.params), row.expected);
  }
}

TEST(ParameterSubstitution, longInputsStayLinear) {
  // Quadratic rescanning or a recursive matcher would make these take minutes or overflow the stack; the
  // results are compared without printing them.
  std::string openings;
  for (int i = 0; i < 300000; ++i) {
    openings += "${";
  }
  // 300000 unmatched openings with one closing brace must come back unchanged.
  EXPECT_TRUE(substituteParameters(openings + "}", {{"x", "1"}}) == openings + "}");
  EXPECT_TRUE(substituteParameters(openings, {{"x", "1"}}) == openings);

  std::string many;
  for (int i = 0; i < 200000; ++i) {
    many += "${x}";
  }
  EXPECT_TRUE(substituteParameters(many, {{"x", "1"}}) == std::string(200000, '1'));

  const std::string longName = "${" + std::string(1000000, 'n') + "|d}";
  // A one-million-character name that is not found falls back to its default d.
  EXPECT_EQ(substituteParameters(longName, {}), "d");
}

} // namespace parameter_substitution_test
