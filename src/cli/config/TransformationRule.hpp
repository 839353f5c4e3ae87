#pragma once

#include <string>
#include <vector>

namespace cli::config {

/// One named transformation of the configuration's `transformations`.
struct TransformationRule {
  std::string name;                    ///< the variable the rule defines; a leading ":" marks an eager rule
  std::string source;                  ///< the template whose expansion is the starting value
  std::vector<std::string> operations; ///< operation texts, already split at "|", untrimmed

  bool operator==(const TransformationRule &) const = default;
};

} // namespace cli::config
