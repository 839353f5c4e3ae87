#pragma once

#include "cli/tools/json/JsonElement.hpp"

namespace cli::config::serializers {

/// Reads a boolean key: true, false and the texts "true", "yes", "y", "false", "no", "n" in any letter case.
class BooleanSerializer {
public:
  /// The element rewritten into the canonical shape; shapes it does not name pass unchanged.
  static tools::json::JsonElement transformDeserialize(const tools::json::JsonElement &element);
};

} // namespace cli::config::serializers
