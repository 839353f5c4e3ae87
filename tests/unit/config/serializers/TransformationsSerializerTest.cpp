/*
 * Runs parsed JSON through TransformationsSerializer::transformDeserialize and compares the
 * written output. In the object form, each key becomes an entry whose "name" is that key. A string
 * value becomes its operations, and an object value keeps its fields, with operations normalised
 * and name set from the key. In the array form, each entry's operations string is split on "|"
 * without trimming, and lower-case %vbar% becomes a literal "|". A top-level string or null passes
 * through.
 */
#include "cli/config/serializers/TransformationsSerializer.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonReader.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <gtest/gtest.h>
#include <string>

namespace transformations_serializer_test {

using cli::config::serializers::TransformationsSerializer;
using cli::tools::json::JsonReader;
using cli::tools::json::JsonWriter;

struct Row {
  const char *input;
  const char *expected;
};

std::string normalise(const char *input) {
  return JsonWriter::write(TransformationsSerializer::transformDeserialize(JsonReader::parse(input)));
}

TEST(TransformationsSerializer, rewritesEveryAcceptedShape) {
  const Row rows[] = {
      {R"({"t": "a|b"})", R"([{"name":"t","operations":["a","b"]}])"},
      {R"({"t": {"source": "x", "operations": "y"}})", R"([{"source":"x","operations":["y"],"name":"t"}])"},
      {R"({"t": {"name": "other", "source": "x"}})", R"([{"name":"t","source":"x"}])"},
      {R"({"t": null})", R"([{"name":"t","operations":[""]}])"},
      {R"({"t": ["a|b", "c"]})", R"([{"name":"t","operations":["a","b","c"]}])"},
      {R"({"t": 5})", R"([{"name":"t","operations":["5"]}])"},
      {R"([{"name": "t", "operations": "p%vbar%q|r"}])", R"([{"name":"t","operations":["p|q","r"]}])"},
      {R"([{"name": "t", "operations": "a | b"}])", R"([{"name":"t","operations":["a "," b"]}])"},
      {R"([{"name": "t", "operations": null}])", R"([{"name":"t","operations":["null"]}])"},
      {R"([{"name": "t", "operations": [null, {}, ["x"], "a|"]}])", R"([{"name":"t","operations":["","a",""]}])"},
      {R"([{"name": "t", "operations": {"x": 1}}, "loose", {"name": "u"}])",
       R"([{"name":"t","operations":{"x":1}},"loose",{"name":"u"}])"},
      {R"("a | b")", R"("a | b")"},
      {"null", "null"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(normalise(row.input), row.expected);
  }
}

} // namespace transformations_serializer_test
