/*
 * Turns the six yes/no words, in any letter case, into JSON booleans before a flag is decoded.
 */
#include "cli/config/serializers/BooleanSerializer.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::config::serializers {

using tools::json::JsonElement;

JsonElement BooleanSerializer::transformDeserialize(const JsonElement &element) {
  if (!element.isPrimitive()) {
    return element;
  }
  // Case is folded first, so "YES" and "N" match. A text such as "1" or "on" falls through
  // unchanged for the decoder to accept or reject.
  const std::string lower = platform::unicode::toLowerCase(element.content());
  if (lower == "true" || lower == "yes" || lower == "y") {
    return JsonElement::makeBool(true);
  }
  if (lower == "false" || lower == "no" || lower == "n") {
    return JsonElement::makeBool(false);
  }
  return element;
}

} // namespace cli::config::serializers
