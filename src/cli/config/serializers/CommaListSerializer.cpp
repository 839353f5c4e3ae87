/*
 * Turns a single primitive into an array of its comma-separated, trimmed parts.
 */
#include "cli/config/serializers/CommaListSerializer.hpp"

#include "cli/config/serializers/SerializerTools.hpp"

namespace cli::config::serializers {

using tools::json::JsonElement;

JsonElement CommaListSerializer::transformDeserialize(const JsonElement &element) {
  // Null counts here and becomes ["null"]; for example, "a, ,b" gives ["a", "", "b"].
  if (isPrimitiveOrNull(element)) {
    return splitTrimmed(primitiveText(element), ",");
  }
  return element;
}

} // namespace cli::config::serializers
