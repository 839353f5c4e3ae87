/*
 * Checks how the Schema record maps to JSON through tools::records. The default settings leave out
 * the empty properties and definitions maps, while jsonWithDefaults writes them. Decoding needs
 * every other key. Equality and hashing ignore property order, but the written text keeps it.
 */
#include "cli/config/validation/schema/Schema.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace cli::config::validation::schema {
namespace schema_test {

using tools::json::JsonElement;

// Fills every field that decoding requires and leaves properties and definitions empty.
Schema sample() {
  Schema schema;
  schema.schema = "s";
  schema.id = "i";
  schema.type = "object";
  schema.title = "t";
  schema.description = "d";
  schema.patternProperties = JsonElement::makeObject();
  return schema;
}

// patternProperties, set to an empty object, is written by both settings, while the empty maps
// appear only with jsonWithDefaults.
TEST(Schema, emptyMapsAreLeftOutUnlessDefaultsAreWritten) {
  const Schema schema = sample();
  EXPECT_EQ(
      tools::records::toJson(schema, tools::defaultJson()),
      R"({"$schema":"s","$id":"i","type":"object","default":{},"title":"t","description":"d","required":[],"additionalProperties":false,"patternProperties":{}})");
  EXPECT_EQ(
      tools::records::toJson(schema, tools::jsonWithDefaults()),
      R"({"$schema":"s","$id":"i","type":"object","default":{},"title":"t","description":"d","required":[],"additionalProperties":false,"properties":{},"definitions":{},"patternProperties":{}})");
}

TEST(Schema, decodingNeedsEveryKeyButPropertiesAndDefinitions) {
  const std::string base =
      R"("$schema":"s","$id":"i","type":"object","default":{},"title":"t","description":"d","required":[],"additionalProperties":false)";
  const Schema decoded =
      tools::records::fromJson<Schema>("{" + base + R"(,"patternProperties":{}})", tools::defaultJson());
  EXPECT_EQ(decoded, sample());
  // Without patternProperties, decoding throws JsonException, while the absent properties and
  // definitions are accepted.
  EXPECT_THROW(tools::records::fromJson<Schema>("{" + base + "}", tools::defaultJson()), tools::json::JsonException);
}

// Insertion order decides the order in the written text, so the two texts differ, yet == and
// hashCode treat the maps as equal.
TEST(Schema, propertyOrderMattersForTextNotForEquality) {
  Schema first = sample();
  Schema second = sample();
  first.properties.set("a", JsonElement::makeBool(true));
  first.properties.set("b", JsonElement::makeBool(false));
  second.properties.set("b", JsonElement::makeBool(false));
  second.properties.set("a", JsonElement::makeBool(true));
  EXPECT_EQ(first, second);
  EXPECT_EQ(tools::records::hashCode(first), tools::records::hashCode(second));
  EXPECT_NE(tools::records::toJson(first, tools::defaultJson()), tools::records::toJson(second, tools::defaultJson()));
}

} // namespace schema_test
} // namespace cli::config::validation::schema
