#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <string>

namespace cli::models {

/// Body naming one branch: the one to delete or to separate as a standalone project.
struct DeleteBranch {
  std::string branch;

  bool operator==(const DeleteBranch &) const = default;
  static const tools::records::RecordDescription<DeleteBranch> &description();
};

} // namespace cli::models
