/*
 * Runs parsed JSON through MapCommaListSerializer::transformDeserialize and compares the written
 * output. Every value of an object becomes a list. A string is split on commas and trimmed, an
 * array is kept, and another scalar becomes a one-element array of its text. Keys keep their input
 * order, and input that is not an object passes through.
 */
#include "cli/config/serializers/MapCommaListSerializer.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonReader.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <gtest/gtest.h>
#include <string>

namespace map_comma_list_serializer_test {

using cli::config::serializers::MapCommaListSerializer;
using cli::tools::json::JsonReader;
using cli::tools::json::JsonWriter;

struct Row {
  const char *input;
  const char *expected;
};

std::string normalise(const char *input) {
  return JsonWriter::write(MapCommaListSerializer::transformDeserialize(JsonReader::parse(input)));
}

TEST(MapCommaListSerializer, rewritesEveryAcceptedShape) {
  const Row rows[] = {
      {R"({"de": "de-AT, de-CH", "fr": ["fr-CA"]})", R"({"de":["de-AT","de-CH"],"fr":["fr-CA"]})"},
      {R"({"z": "", "a": null, "m": 5})", R"({"z":[""],"a":["null"],"m":["5"]})"},
      {R"(["de"])", R"(["de"])"},
      {R"("de")", R"("de")"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(normalise(row.input), row.expected);
  }
}

// An object as a map value has no list form, so the rewrite throws std::runtime_error.
TEST(MapCommaListSerializer, objectValueFailsWithUnexpectedElementType) {
  try {
    normalise(R"({"de": {}})");
    // Reached only if nothing was thrown.
    FAIL() << "expected a failure";
  } catch (const std::runtime_error &error) {
    EXPECT_STREQ(error.what(), "Unexpected element type.");
  }
}

} // namespace map_comma_list_serializer_test
