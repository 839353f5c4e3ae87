/*
 * Runs parsed JSON through BooleanSerializer::transformDeserialize and writes the result back out,
 * so each row compares JSON text. Only yes/no-like strings change, regardless of case: "yes", "y"
 * and "true" become true, and "no", "n" and "false" become false. Everything else passes through
 * as it is.
 */
#include "cli/config/serializers/BooleanSerializer.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonReader.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <gtest/gtest.h>
#include <string>

namespace boolean_serializer_test {

using cli::config::serializers::BooleanSerializer;
using cli::tools::json::JsonReader;
using cli::tools::json::JsonWriter;

struct Row {
  const char *input;
  const char *expected;
};

// Chain of parse, rewrite and write; the written text is what the rows compare.
std::string normalise(const char *input) {
  return JsonWriter::write(BooleanSerializer::transformDeserialize(JsonReader::parse(input)));
}

TEST(BooleanSerializer, rewritesEveryAcceptedShape) {
  // Pass-through cases include "1", bare numbers, null, near misses such as "yess", and arrays or
  // objects, whose inner strings are not rewritten.
  const Row rows[] = {
      {R"("Yes")", "true"},
      {R"("y")", "true"},
      {R"("TRUE")", "true"},
      {R"("N")", "false"},
      {R"("no")", "false"},
      {R"("False")", "false"},
      {"false", "false"},
      {"true", "true"},
      {R"("1")", R"("1")"},
      {"1", "1"},
      {"null", "null"},
      {R"("yess")", R"("yess")"},
      {R"(["yes"])", R"(["yes"])"},
      {R"({"a":"y"})", R"({"a":"y"})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(normalise(row.input), row.expected);
  }
}

} // namespace boolean_serializer_test
