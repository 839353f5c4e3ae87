#pragma once

#include "cli/tools/json/JsonElement.hpp"

namespace cli::config::serializers {

/// Reads condition groups: a text is one group of its "|"-separated conditions ("%vbar%" standing for a literal
/// "|"), an array holds one group per item, an inner array joins the conditions of its texts into one group.
class ConditionsSerializer {
public:
  /// The element rewritten into the canonical shape; shapes it does not name pass unchanged.
  static tools::json::JsonElement transformDeserialize(const tools::json::JsonElement &element);
};

} // namespace cli::config::serializers
