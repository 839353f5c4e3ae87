#pragma once

#include "cli/models/ConversationEntry.hpp"
#include "cli/models/ShareTmEntry.hpp"
#include "cli/tools/json/JsonElement.hpp"
#include "cli/tools/records/OrderedMap.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli::models {

/// One phrase of a realtime translation request. `source` is any JSON value (JSON null included) and is sent
/// as it was read; the optional fields are the service's business and passed on unchanged.
struct TranslateItem {
  std::string key;
  tools::json::JsonElement source;
  std::optional<std::string> comment;
  std::optional<std::int32_t> lengthLimit;
  std::optional<std::string> file;
  std::optional<std::vector<ConversationEntry>> conversation;
  std::optional<tools::records::OrderedMap<std::string>> similar;
  std::optional<std::vector<ShareTmEntry>> sharetm;

  bool operator==(const TranslateItem &) const = default;
  static const tools::records::RecordDescription<TranslateItem> &description();
};

} // namespace cli::models
