#pragma once

#include "cli/tools/json/JsonElement.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <string>

namespace cli::models {

/// One translated phrase of the realtime translation reply; `source` and `translation` are any JSON values.
struct TranslatedItem {
  std::string key;
  tools::json::JsonElement source;
  tools::json::JsonElement translation;

  bool operator==(const TranslatedItem &) const = default;
  static const tools::records::RecordDescription<TranslatedItem> &description();
};

} // namespace cli::models
