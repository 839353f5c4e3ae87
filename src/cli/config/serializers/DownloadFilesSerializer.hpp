#pragma once

#include "cli/tools/json/JsonElement.hpp"

namespace cli::config::serializers {

/// Reads the download output rules: a text, or an array item that is a text, is a rule with that `output`;
/// a single rule object counts as a list of one.
class DownloadFilesSerializer {
public:
  /// The element rewritten into the canonical shape; shapes it does not name pass unchanged.
  static tools::json::JsonElement transformDeserialize(const tools::json::JsonElement &element);
};

} // namespace cli::config::serializers
