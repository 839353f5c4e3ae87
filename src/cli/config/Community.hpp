#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::config {

/// Contributor details of a configuration shared with other users. `enabled` is true in a decoded object (the
/// object's presence turns sharing on) and false in the default of Config::community.
struct Community {
  bool enabled = true;
  std::string author;
  std::string email;
  std::string company;
  std::string website;
  std::vector<std::string> tags;
  std::string description;

  friend bool operator==(const Community &, const Community &) = default;
  /// The field table from which the JSON codec, the text form and the hash follow.
  static const tools::records::RecordDescription<Community> &recordDescription();
};

} // namespace cli::config
