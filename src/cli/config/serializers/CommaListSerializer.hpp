#pragma once

#include "cli/tools/json/JsonElement.hpp"

namespace cli::config::serializers {

/// Reads a list of texts: a primitive is split at commas into trimmed parts (empty ones kept); an array is
/// taken as it is.
class CommaListSerializer {
public:
  /// The element rewritten into the canonical shape; shapes it does not name pass unchanged.
  static tools::json::JsonElement transformDeserialize(const tools::json::JsonElement &element);
};

} // namespace cli::config::serializers
