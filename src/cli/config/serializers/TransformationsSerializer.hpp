#pragma once

#include "cli/tools/json/JsonElement.hpp"

namespace cli::config::serializers {

/// Reads the transformation rules: an object keyed by rule name, or an array of rules; operations given as
/// one text are split at "|" ("%vbar%" standing for a literal "|"), never trimmed.
class TransformationsSerializer {
public:
  /// The element rewritten into the canonical shape; shapes it does not name pass unchanged.
  static tools::json::JsonElement transformDeserialize(const tools::json::JsonElement &element);
};

} // namespace cli::config::serializers
