/*
 * Runs parsed JSON through ConditionsSerializer::transformDeserialize and compares the written
 * output. A string becomes one group split on "|", with pieces trimmed and empty pieces kept
 * ("a||" gives three). Lower-case %vbar% becomes a literal "|" after splitting, while "%VBAR%" is
 * left as is. In an array, each string becomes its own group, and a nested array's strings are
 * split and flattened into one group. Non-string elements stay where they are.
 */
#include "cli/config/serializers/ConditionsSerializer.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonReader.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <gtest/gtest.h>
#include <string>

namespace conditions_serializer_test {

using cli::config::serializers::ConditionsSerializer;
using cli::tools::json::JsonReader;
using cli::tools::json::JsonWriter;

struct Row {
  const char *input;
  const char *expected;
};

std::string normalise(const char *input) {
  return JsonWriter::write(ConditionsSerializer::transformDeserialize(JsonReader::parse(input)));
}

TEST(ConditionsSerializer, rewritesEveryAcceptedShape) {
  const Row rows[] = {
      {R"("a | b")", R"([["a","b"]])"},
      {R"(["a|b", ["c|d", "e"]])", R"([["a","b"],["c","d","e"]])"},
      {R"("x%vbar%y | z")", R"([["x|y","z"]])"},
      {R"("%VBAR%")", R"([["%VBAR%"]])"},
      {R"("a||")", R"([["a","",""]])"},
      {"null", R"([["null"]])"},
      {R"([{"k":1}, ["a", {"o":2}, ["deep"]]])", R"([{"k":1},["a",{"o":2},["deep"]]])"},
      {"[]", "[]"},
      {R"({"a":"b"})", R"({"a":"b"})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(normalise(row.input), row.expected);
  }
}

} // namespace conditions_serializer_test
