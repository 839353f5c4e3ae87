/*
 * Runs parsed JSON through CommaListSerializer::transformDeserialize and compares the written
 * output. A string is split on every comma with each piece trimmed, and empty pieces are kept, so
 * "" gives [""] and "en," gives ["en",""]. A non-string scalar becomes a one-element array of its
 * text (12 gives ["12"], null gives ["null"]). Arrays are kept untouched, even the untrimmed "
 * en", and objects pass through.
 */
#include "cli/config/serializers/CommaListSerializer.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonReader.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <gtest/gtest.h>
#include <string>

namespace comma_list_serializer_test {

using cli::config::serializers::CommaListSerializer;
using cli::tools::json::JsonReader;
using cli::tools::json::JsonWriter;

struct Row {
  const char *input;
  const char *expected;
};

std::string normalise(const char *input) {
  return JsonWriter::write(CommaListSerializer::transformDeserialize(JsonReader::parse(input)));
}

TEST(CommaListSerializer, rewritesEveryAcceptedShape) {
  const Row rows[] = {
      {R"(" en , de ,fr")", R"(["en","de","fr"])"},
      {R"("")", R"([""])"},
      {R"("en,,de")", R"(["en","","de"])"},
      {R"("en,")", R"(["en",""])"},
      {"12", R"(["12"])"},
      {"true", R"(["true"])"},
      {"null", R"(["null"])"},
      {R"([" en"])", R"([" en"])"},
      {R"({"a":"b"})", R"({"a":"b"})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(normalise(row.input), row.expected);
  }
}

} // namespace comma_list_serializer_test
