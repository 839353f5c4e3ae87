#pragma once

#include "cli/tools/json/JsonElement.hpp"

#include <string>
#include <string_view>

namespace cli::tools {

// How the program reads and writes JSON. The reading flags apply to parsing text (lenient) and to decoding
// records (lenient, ignoreUnknownKeys); the writing flags to encoding records (encodeDefaults, explicitNulls)
// and to the text layout (pretty).
struct JsonSettings {
  // Keys and string values may stand without quotation marks; a string field also takes a number or
  // boolean literal as its text.
  bool lenient = false;
  // A key that a record does not declare is skipped rather than refused.
  bool ignoreUnknownKeys = false;
  // Optional fields equal to their defaults are written too.
  bool encodeDefaults = false;
  // Indented output rather than compact.
  bool pretty = false;
  // A null value that is written at all is written as null (never dropped).
  bool explicitNulls = true;

  friend bool operator==(const JsonSettings &, const JsonSettings &) = default;
};

// The JSON facility's defaults: strict reading, undeclared keys refused, compact, defaults omitted, nulls written.
const JsonSettings &defaultJson();
// Undeclared keys ignored, lenient, compact, defaults omitted: decodes the configuration and every reply.
const JsonSettings &preparedJson();
// As preparedJson, with defaults written: encodes requests that need every field.
const JsonSettings &jsonWithDefaults();
// The defaults with indented output: metadata files and printed JSON.
const JsonSettings &prettyJson();

// Parses text with the syntax that settings choose. Throws json::JsonException.
json::JsonElement parse(std::string_view text, const JsonSettings &settings);
// Writes element in the layout that settings choose.
std::string write(const json::JsonElement &element, const JsonSettings &settings);

// The text with its leading and trailing whitespace removed, parsed with preparedJson. Throws
// json::JsonException.
json::JsonElement JSON(std::string_view text);

} // namespace cli::tools
