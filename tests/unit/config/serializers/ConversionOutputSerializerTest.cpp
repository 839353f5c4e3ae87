/*
 * Runs parsed JSON through ConversionOutputSerializer::transformDeserialize and compares the
 * written output. A single object is wrapped into a one-element array, and an array is kept as is.
 * Other values, such as a string or null, pass through unchanged.
 */
#include "cli/config/serializers/ConversionOutputSerializer.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonReader.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <gtest/gtest.h>
#include <string>

namespace conversion_output_serializer_test {

using cli::config::serializers::ConversionOutputSerializer;
using cli::tools::json::JsonReader;
using cli::tools::json::JsonWriter;

struct Row {
  const char *input;
  const char *expected;
};

std::string normalise(const char *input) {
  return JsonWriter::write(ConversionOutputSerializer::transformDeserialize(JsonReader::parse(input)));
}

TEST(ConversionOutputSerializer, rewritesEveryAcceptedShape) {
  const Row rows[] = {
      {R"({"type":"json"})", R"([{"type":"json"}])"},
      {R"([{"type":"a"},{"type":"b"}])", R"([{"type":"a"},{"type":"b"}])"},
      {R"("text")", R"("text")"},
      {"null", "null"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(normalise(row.input), row.expected);
  }
}

} // namespace conversion_output_serializer_test
