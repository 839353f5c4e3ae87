#pragma once

#include "cli/tools/json/JsonElement.hpp"

#include <string>
#include <string_view>

namespace cli::tools::json {

enum class JsonLayout {
  // No whitespace between tokens.
  Compact,
  // Every member and array item on a line of its own, indented by four spaces per level, ": " after a key,
  // the closing bracket on its own line at the opening line's indentation, "{}" and "[]" for empty ones,
  // no line break at the end.
  Pretty,
};

// Writes element trees as JSON text.
class JsonWriter {
public:
  // The JSON text of element. Primitives are written with their text as kept; strings are quoted.
  static std::string write(const JsonElement &element, JsonLayout layout = JsonLayout::Compact);

  // Appends text as a JSON string literal: quotation mark and backslash escaped, \b \f \n \r \t for those
  // control characters and \u00xx (lower-case hex) for the other ones below U+0020; all other bytes,
  // non-ASCII UTF-8 included, unchanged.
  static void appendQuoted(std::string &out, std::string_view text);
  static std::string quote(std::string_view text);
};

} // namespace cli::tools::json
