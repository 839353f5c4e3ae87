/*
 * Provides helpers shared by the key normalisers. They test for primitive-or-null, give the text
 * of such a value, split text into trimmed string arrays, and wrap loose rule shapes into rule
 * objects.
 */
#include "cli/config/serializers/SerializerTools.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::config::serializers {

using tools::json::JsonArray;
using tools::json::JsonElement;
using tools::json::JsonObject;

bool isPrimitiveOrNull(const JsonElement &element) { return element.isPrimitive() || element.isNull(); }

// Null is rendered as the text "null", so splitting it gives ["null"] rather than an empty list.
std::string primitiveText(const JsonElement &element) { return element.isNull() ? "null" : element.content(); }

JsonElement splitTrimmed(std::string_view text, std::string_view separator) {
  JsonArray parts;
  for (const std::string &part : platform::unicode::split(text, separator)) {
    parts.push_back(JsonElement::makeString(std::string(platform::unicode::trim(part))));
  }
  return JsonElement::makeArray(std::move(parts));
}

JsonElement wrapRules(const JsonElement &element, const std::string &key) {
  auto wrap = [&](const JsonElement &primitive) {
    JsonObject rule;
    rule.set(key, primitive);
    return JsonElement::makeObject(std::move(rule));
  };
  // A lone primitive or null keeps its JSON type inside the rule, so 5 becomes [{key: 5}].
  if (isPrimitiveOrNull(element)) {
    return JsonElement::makeArray({wrap(element)});
  }
  if (element.isObject()) {
    return JsonElement::makeArray({element});
  }
  // Any element past the two checks above is iterated as an array; its object and array items are
  // kept as they are.
  JsonArray items;
  for (const JsonElement &item : element.items()) {
    items.push_back(isPrimitiveOrNull(item) ? wrap(item) : item);
  }
  return JsonElement::makeArray(std::move(items));
}

} // namespace cli::config::serializers
