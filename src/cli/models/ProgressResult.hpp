#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli::models {

/// The state of a batch phrase operation that the service runs in the background. `status` is "finished" once
/// the operation is over and "unknown" when the service knows no such operation; anything else means it runs.
struct ProgressResult {
  std::string resultId;
  std::string status;
  std::int32_t scheduled = 0;
  std::int32_t selected = 0;
  std::int32_t total = 0;
  std::int32_t processable = 0;
  std::int32_t processed = 0;
  std::int32_t errors = 0;
  std::int32_t skipped = 0;
  std::optional<std::string> lastError;
  std::vector<std::string> flags;
  std::optional<std::string> customId;

  bool operator==(const ProgressResult &) const = default;
  static const tools::records::RecordDescription<ProgressResult> &description();
};

} // namespace cli::models
