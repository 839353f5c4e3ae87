#pragma once

#include "cli/tools/json/JsonElement.hpp"

#include <cstddef>
#include <string_view>

namespace cli::tools::json {

enum class JsonSyntax {
  // Standard JSON only.
  Strict,
  // Standard JSON, and object keys and values may also stand without quotation marks: a bare token is a
  // string unless it is a number literal, true, false or null, which keep their kind and literal.
  Lenient,
};

inline constexpr std::size_t kDefaultMaxDepth = 512;

struct JsonReadOptions {
  JsonSyntax syntax = JsonSyntax::Strict;
  // Arrays and objects nested deeper than this are refused.
  std::size_t maxDepth = kDefaultMaxDepth;
};

// Reads JSON text into an element tree.
class JsonReader {
public:
  // Parses text holding exactly one JSON value, optionally surrounded by whitespace. Comments, trailing commas,
  // NaN and infinities are refused in both syntaxes. \u escapes are decoded to UTF-8 (surrogate pairs
  // combined, a lone surrogate becomes U+FFFD); other bytes are taken over unchanged.
  // Throws JsonException with the position of the first error.
  static JsonElement parse(std::string_view text, const JsonReadOptions &options = {});

private:
  class Parser;
};

} // namespace cli::tools::json
