#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <string>
#include <vector>

namespace cli::config {

/// One named transformation of the configuration's `transformations`.
struct TransformationRule {
  std::string name;                    ///< the variable the rule defines; a leading ":" marks an eager rule
  std::string source;                  ///< the template whose expansion is the starting value
  std::vector<std::string> operations; ///< operation texts, already split at "|", untrimmed

  bool operator==(const TransformationRule &) const = default;
  /// The field table from which the JSON codec, the text form and the hash follow.
  static const tools::records::RecordDescription<TransformationRule> &description();
};

} // namespace cli::config
