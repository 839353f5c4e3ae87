/*
 * Checks how one conversion action decodes from lenient JSON and encodes to its strict form. Only
 * type is required; each other field has a default that encoding leaves out, and every row decodes
 * its own encoding back to an equal action.
 */
#include "cli/config/ConversionOutput.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace conversion_output_test {

namespace records = cli::tools::records;
using cli::config::ConversionOutput;
using cli::tools::defaultJson;
using cli::tools::preparedJson;

ConversionOutput decode(const char *text) { return records::fromJson<ConversionOutput>(text, preparedJson()); }

TEST(ConversionOutput, onlyTypeGivesDefaultsAndEncodesBackToType) {
  const ConversionOutput action = decode(R"({"type": "json"})");
  EXPECT_EQ(records::toString(action),
            "ConversionOutput(group=, conditions=[], stop=false, output=, langAliases={}, langExpansions={}, "
            "keySeparator=., includeKeys=[], excludeKeys=[], replacements={}, changeExtension=null, type=json, "
            "arrayType=null, pluralType=null, forcePluralType=null, forceArrayType=null, filterStrings=null, "
            "filterArrays=null, filterPlurals=null, params={})");
  // Everything but type equals its default, including keySeparator ".", so only type is written.
  EXPECT_EQ(records::toJson(action, defaultJson()), R"({"type":"json"})");
}

TEST(ConversionOutput, encodingOfTheRequestBody) {
  struct Row {
    const char *input;
    const char *encoded;
  };
  // Encoding uses a fixed field order, with stop, keySeparator and changeExtension before type.
  // yes and no become booleans; null optional fields equal absent ones; an empty keySeparator or
  // changeExtension differs from the default and is kept; a condition string becomes a list of
  // lists; a comma list of languages becomes an array; params keep their input order z then a.
  const Row rows[] = {
      {R"({"type": ""})", R"({"type":""})"},
      {R"({"type": "t", "stop": "yes"})", R"({"stop":true,"type":"t"})"},
      {R"({"type": "t", "stop": false})", R"({"type":"t"})"},
      {R"({"type": "t", "filterStrings": "no"})", R"({"type":"t","filterStrings":false})"},
      {R"({"type": "t", "filterStrings": null, "arrayType": null})", R"({"type":"t"})"},
      {R"({"type": "t", "keySeparator": ""})", R"({"keySeparator":"","type":"t"})"},
      {R"({"type": "t", "keySeparator": "."})", R"({"type":"t"})"},
      {R"({"type": "t", "changeExtension": "", "pluralType": "icu", "forceArrayType": true})",
       R"({"changeExtension":"","type":"t","pluralType":"icu","forceArrayType":true})"},
      {R"({"params": {"z": "1", "a": "2"}, "type": "t", "langExpansions": {"de": "de-AT, de-CH"}})",
       R"({"langExpansions":{"de":["de-AT","de-CH"]},"type":"t","params":{"z":"1","a":"2"}})"},
      {R"({"type": "t", "group": "g", "conditions": "a", "output": "o", "langAliases": {"a": "b"},
          "includeKeys": ["i"], "excludeKeys": ["e"], "replacements": {"x": "y"}})",
       R"({"group":"g","conditions":[["a"]],"output":"o","langAliases":{"a":"b"},"includeKeys":["i"],)"
       R"("excludeKeys":["e"],"replacements":{"x":"y"},"type":"t"})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    const ConversionOutput action = decode(row.input);
    EXPECT_EQ(records::toJson(action, defaultJson()), row.encoded);
    EXPECT_EQ(records::fromJson<ConversionOutput>(row.encoded, defaultJson()), action) << "round trip";
  }
}

TEST(ConversionOutput, typeIsRequired) {
  try {
    decode(R"({"output": "o"})");
    FAIL() << "expected a missing-field error";
  } catch (const cli::tools::json::JsonException &error) {
    // The message names the record by its serial name, not by the C++ type name.
    EXPECT_STREQ(error.what(), "Field 'type' is required for type with serial name "
                               "'com.parlento.cli.config.ConversionOutput', but it was missing.");
  }
}

} // namespace conversion_output_test
