#pragma once

#include "cli/models/TranslatedItem.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::models {

/// The reply of the realtime translation: `result` tells success; `items` holds the translations, `message`
/// the service's reason for a failure.
struct TranslateResponse {
  bool result = false;
  std::optional<std::vector<TranslatedItem>> items;
  std::optional<std::string> message;

  bool operator==(const TranslateResponse &) const = default;
  static const tools::records::RecordDescription<TranslateResponse> &description();
};

} // namespace cli::models
