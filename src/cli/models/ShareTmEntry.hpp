#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <string>

namespace cli::models {

/// One shared translation-memory value, passed on to the realtime translation unchanged.
struct ShareTmEntry {
  std::string value;

  bool operator==(const ShareTmEntry &) const = default;
  static const tools::records::RecordDescription<ShareTmEntry> &description();
};

} // namespace cli::models
