/*
 * Normalises a map whose values are text lists. Array values are kept, and any other value is
 * split at commas into trimmed parts.
 */
#include "cli/config/serializers/MapCommaListSerializer.hpp"

#include "cli/config/serializers/SerializerTools.hpp"

#include <stdexcept>

namespace cli::config::serializers {

using tools::json::JsonElement;
using tools::json::JsonObject;

JsonElement MapCommaListSerializer::transformDeserialize(const JsonElement &element) {
  if (!element.isObject()) {
    return element;
  }
  JsonObject result;
  for (const auto &[key, value] : element.members()) {
    if (value.isObject()) {
      // An object value stops the whole read with this error rather than passing through.
      throw std::runtime_error("Unexpected element type.");
    }
    // A null value becomes ["null"], because primitiveText spells null out.
    result.set(key, value.isArray() ? value : splitTrimmed(primitiveText(value), ","));
  }
  return JsonElement::makeObject(std::move(result));
}

} // namespace cli::config::serializers
