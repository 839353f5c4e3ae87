#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <string>

namespace cli::models {

/// One earlier message about a phrase, passed on to the realtime translation unchanged.
struct ConversationEntry {
  std::string user;
  std::string comment;

  bool operator==(const ConversationEntry &) const = default;
  static const tools::records::RecordDescription<ConversationEntry> &description();
};

} // namespace cli::models
