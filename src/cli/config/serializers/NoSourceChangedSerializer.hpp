#pragma once

#include "cli/tools/json/JsonElement.hpp"

namespace cli::config::serializers {

/// Reads the languages exempt from "source changed": true (or "yes", "y") stands for ["all"], false (or "no",
/// "n") for none, a text is split at commas; empty entries are dropped.
class NoSourceChangedSerializer {
public:
  /// The element rewritten into the canonical shape; shapes it does not name pass unchanged.
  static tools::json::JsonElement transformDeserialize(const tools::json::JsonElement &element);
};

} // namespace cli::config::serializers
