#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>

namespace cli::models {

/// The service's reply to the start of a batch phrase operation: whether it started, the id under which its
/// progress is polled, and the service's message when it refused.
struct BatchResult {
  bool result = false;
  std::optional<std::string> id;
  std::optional<std::string> message;

  bool operator==(const BatchResult &) const = default;
  static const tools::records::RecordDescription<BatchResult> &description();
};

} // namespace cli::models
