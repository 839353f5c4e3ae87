#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <string>

namespace cli::models {

/// Body of a branch rename (`name`: the branch's new name) and of a promotion to the main branch (`name`: the
/// new name of the current main branch).
struct RenameBranch {
  std::string branch;
  std::string name;

  bool operator==(const RenameBranch &) const = default;
  static const tools::records::RecordDescription<RenameBranch> &description();
};

} // namespace cli::models
