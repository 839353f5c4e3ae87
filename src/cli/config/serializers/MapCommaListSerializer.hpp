#pragma once

#include "cli/tools/json/JsonElement.hpp"

namespace cli::config::serializers {

/// Reads a map of text lists: each value given as one text is split at commas into trimmed parts; an object
/// value fails with "Unexpected element type.".
class MapCommaListSerializer {
public:
  /// The element rewritten into the canonical shape; shapes it does not name pass unchanged. Throws
  /// std::runtime_error "Unexpected element type." for an object value.
  static tools::json::JsonElement transformDeserialize(const tools::json::JsonElement &element);
};

} // namespace cli::config::serializers
