/*
 * Wraps a lone conversion action object in a one-item array; arrays and primitives pass through
 * unchanged.
 */
#include "cli/config/serializers/ConversionOutputSerializer.hpp"

namespace cli::config::serializers {

using tools::json::JsonElement;

JsonElement ConversionOutputSerializer::transformDeserialize(const JsonElement &element) {
  if (element.isObject()) {
    return JsonElement::makeArray({element});
  }
  return element;
}

} // namespace cli::config::serializers
