#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::config {

/// The key file: both project keys, both required.
struct KeyFile {
  std::string writeKey;
  std::string readKey;

  friend bool operator==(const KeyFile &, const KeyFile &) = default;
  /// The field table from which the JSON codec, the text form and the hash follow.
  static const tools::records::RecordDescription<KeyFile> &description();
};

} // namespace cli::config
