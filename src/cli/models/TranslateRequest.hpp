#pragma once

#include "cli/models/TranslateItem.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::models {

/// The body of the realtime translation request: the language pair, the phrases and the engine choice.
struct TranslateRequest {
  std::string from;
  std::string to;
  std::vector<TranslateItem> items;
  std::string engine = "parlentoAi";
  std::string level = "full";
  std::optional<std::string> fallback;

  bool operator==(const TranslateRequest &) const = default;
  static const tools::records::RecordDescription<TranslateRequest> &description();
};

} // namespace cli::models
