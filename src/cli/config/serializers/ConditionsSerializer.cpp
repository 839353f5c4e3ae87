/*
 * Normalises condition groups into an array of arrays of trimmed condition texts. A text, whether
 * at top level or as an array item, yields one group of its bar-separated parts. An inner array
 * flattens the parts of all its texts into one group and keeps its non-primitive items as they
 * are. Objects pass through unchanged at either level.
 */
#include "cli/config/serializers/ConditionsSerializer.hpp"

#include "cli/config/serializers/SerializerTools.hpp"
#include "cli/platform/Unicode.hpp"

namespace cli::config::serializers {

using tools::json::JsonArray;
using tools::json::JsonElement;

namespace {

// The conditions of one text, appended to `group`. The escape is replaced after splitting, so "%vbar%" can
// stand for a "|" inside one condition.
void appendConditions(JsonArray &group, const JsonElement &primitive) {
  // The text is split before %vbar% is replaced, so an escaped bar never acts as a separator: "a |
  // b%vbar%c" gives ["a", "b|c"].
  for (const std::string &part : platform::unicode::split(primitiveText(primitive), "|")) {
    const std::string condition = platform::unicode::replaceAll(part, "%vbar%", "|");
    group.push_back(JsonElement::makeString(std::string(platform::unicode::trim(condition))));
  }
}

} // namespace

JsonElement ConditionsSerializer::transformDeserialize(const JsonElement &element) {
  if (isPrimitiveOrNull(element)) {
    JsonArray group;
    appendConditions(group, element);
    // A lone text becomes a one-group list; null becomes [["null"]] through primitiveText.
    return JsonElement::makeArray({JsonElement::makeArray(std::move(group))});
  }
  if (!element.isArray()) {
    return element;
  }
  JsonArray groups;
  for (const JsonElement &item : element.items()) {
    if (isPrimitiveOrNull(item)) {
      JsonArray group;
      appendConditions(group, item);
      groups.push_back(JsonElement::makeArray(std::move(group)));
    } else if (item.isArray()) {
      JsonArray group;
      for (const JsonElement &inner : item.items()) {
        if (isPrimitiveOrNull(inner)) {
          appendConditions(group, inner);
        } else {
          group.push_back(inner);
        }
      }
      groups.push_back(JsonElement::makeArray(std::move(group)));
    } else {
      // An object item is kept as a group of its own, not wrapped.
      groups.push_back(item);
    }
  }
  return JsonElement::makeArray(std::move(groups));
}

} // namespace cli::config::serializers
