/*
 * Runs parsed JSON through NoSourceChangedSerializer::transformDeserialize and compares the
 * written output. true and case-insensitive yes-like strings give ["all"], and false and no-like
 * strings give []. Other strings are split on commas and trimmed, with empty pieces dropped, and
 * the case of each code is kept. Null and objects pass through.
 */
#include "cli/config/serializers/NoSourceChangedSerializer.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonReader.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <gtest/gtest.h>
#include <string>

namespace no_source_changed_serializer_test {

using cli::config::serializers::NoSourceChangedSerializer;
using cli::tools::json::JsonReader;
using cli::tools::json::JsonWriter;

struct Row {
  const char *input;
  const char *expected;
};

std::string normalise(const char *input) {
  return JsonWriter::write(NoSourceChangedSerializer::transformDeserialize(JsonReader::parse(input)));
}

TEST(NoSourceChangedSerializer, rewritesEveryAcceptedShape) {
  // "   " leaves only empty pieces and so gives []. In an array, strings are trimmed, numbers and
  // booleans turn to text, and empty strings, objects, null and nested arrays are dropped. A "yes"
  // inside an array is not turned into "all".
  const Row rows[] = {
      {"true", R"(["all"])"},
      {"false", "[]"},
      {R"("YES")", R"(["all"])"},
      {R"("y")", R"(["all"])"},
      {R"("True")", R"(["all"])"},
      {R"("no")", "[]"},
      {R"("N")", "[]"},
      {R"(" en, ,de ")", R"(["en","de"])"},
      {R"("En")", R"(["En"])"},
      {R"("   ")", "[]"},
      {"5", R"(["5"])"},
      {R"([" en", "", 5, {}, null, ["x"]])", R"(["en","5"])"},
      {R"(["yes", true])", R"(["yes","true"])"},
      {"null", "null"},
      {R"({"a":1})", R"({"a":1})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(normalise(row.input), row.expected);
  }
}

} // namespace no_source_changed_serializer_test
