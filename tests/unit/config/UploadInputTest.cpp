/*
 * Checks how an UploadInput file rule is decoded from JSON through records::fromJson, how it
 * prints, compares and hashes, and how it encodes back. decode returns the record, and decodeError
 * turns a thrown JsonException into its message text so a failure can be compared as a plain
 * string. The tests go from the all-default record, through the input shapes each key accepts and
 * the decoding failures, to equality and hashing, and end with a full encode-and-decode round
 * trip.
 */
#include "cli/config/UploadInput.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace upload_input_test {

namespace records = cli::tools::records;
using cli::config::UploadInput;
using cli::tools::defaultJson;
using cli::tools::preparedJson;
using cli::tools::json::JsonException;

// Reads with preparedJson(), which accepts shorthand such as comma strings; the round-trip test
// reads canonical output with defaultJson() instead.
UploadInput decode(const char *text) { return records::fromJson<UploadInput>(text, preparedJson()); }

std::string decodeError(const char *text) {
  try {
    decode(text);
  } catch (const JsonException &error) {
    return error.what();
  }
  // Returned when decoding succeeds, so an expected message mismatches visibly instead of the test
  // throwing.
  return "<no error>";
}

TEST(UploadInput, defaultsAndTextForm) {
  // Optional fields print as null while list fields print as [], and lang and file fall back to
  // "inherited" and the autodetect placeholder.
  EXPECT_EQ(records::toString(decode("{}")),
            "UploadInput(appendId=0, type=null, features=null, conditions=[], lang=inherited, group=, buildType=, "
            "productFlavors=, module=, library=, path=, file=${autodetectFileWithFallback}, pattern=, excludes=[], "
            "remap=null)");
}

TEST(UploadInput, decodesEveryShapeOfItsKeys) {
  // One input covers several rewrites: "plurals, arrays" splits and trims to two features, "a | b"
  // becomes a single condition group {"a","b"}, and the number 12 for lang becomes the string
  // "12".
  const UploadInput rule = decode(R"({"type": null, "features": "plurals, arrays", "conditions": "a | b",
      "excludes": ["x"], "remap": {"type": "json", "nest": "."}, "appendId": 3, "lang": 12})");
  EXPECT_EQ(rule.type, std::nullopt);
  EXPECT_EQ(rule.features, (std::vector<std::string>{"plurals", "arrays"}));
  EXPECT_EQ(rule.conditions, (std::vector<std::vector<std::string>>{{"a", "b"}}));
  EXPECT_EQ(rule.excludes, std::vector<std::string>{"x"});
  EXPECT_EQ(rule.appendId, 3);
  EXPECT_EQ(rule.lang, "12");
  EXPECT_EQ(records::toString(*rule.remap), "Remap(type=json, flatten=null, nest=., array=null, plural=null)");
  // Null for an optional object or list gives nullopt, not an empty value.
  EXPECT_EQ(decode(R"({"remap": null})").remap, std::nullopt);
  EXPECT_EQ(decode(R"({"features": null})").features, std::nullopt);
}

TEST(UploadInput, decodingFailures) {
  // lang is not optional, so an explicit null is rejected; the path is quoted in backticks.
  EXPECT_EQ(decodeError(R"({"lang": null})"), "Unexpected JSON element at `lang`: expected string, found null.");
  EXPECT_EQ(decodeError(R"({"remap": {"nest": "."}})"),
            "Field 'type' is required for type with serial name 'cli.models.UploadFile.Remap', but it "
            "was missing at `remap`.");
  // excludes has no comma-string shorthand, unlike features, so a string fails here.
  EXPECT_EQ(decodeError(R"({"excludes": "a,b"})"),
            "Unexpected JSON element at `excludes`: expected JSON array, found string \"a,b\".");
}

TEST(UploadInput, equalityAndHashCoverEveryField) {
  const char *text = R"({"type": "android", "features": ["x"], "remap": {"type": "json"}, "pattern": "p"})";
  EXPECT_EQ(decode(text), decode(text));
  EXPECT_EQ(records::hashCode(decode(text)), records::hashCode(decode(text)));
  // Equality tells an empty string apart from an absent value.
  EXPECT_NE(decode(R"({"type": ""})"), decode("{}")) << "an empty type is not the same as no type";
  EXPECT_NE(records::hashCode(decode(R"({"pattern": "a"})")), records::hashCode(decode(R"({"pattern": "b"})")));
}

TEST(UploadInput, roundTripsThroughItsEncoding) {
  const UploadInput rule = decode(R"({"type": "", "features": "a,b", "conditions": [["x|y"], "z"], "lang": "de",
      "group": "g", "buildType": "debug", "productFlavors": "free paid", "module": "m", "library": "l", "path": "p",
      "file": "f", "pattern": "**/*.xml", "excludes": ["a"], "remap": {"type": "json", "plural": "icu"}})");
  const std::string encoded = records::toJson(rule, defaultJson());
  // Each value is written in its canonical shape: features as an array, "x|y" split into two
  // conditions and "z" wrapped in its own group. appendId, still 0, is left out, while
  // productFlavors stays the plain string "free paid".
  EXPECT_EQ(encoded, R"({"type":"","features":["a","b"],"conditions":[["x","y"],["z"]],"lang":"de","group":"g",)"
                     R"("buildType":"debug","productFlavors":"free paid","module":"m","library":"l","path":"p",)"
                     R"("file":"f","pattern":"**/*.xml","excludes":["a"],"remap":{"type":"json","plural":"icu"}})");
  // Canonical output decodes with the default settings to an equal record, so encoding loses
  // nothing.
  EXPECT_EQ(records::fromJson<UploadInput>(encoded, defaultJson()), rule);
}

} // namespace upload_input_test
