#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <string>

namespace cli::models {

/// Body of a branch creation: the new branch `target` made from `source`, empty or with its content.
struct CreateBranch {
  std::string source;
  std::string target;
  bool empty = false;

  bool operator==(const CreateBranch &) const = default;
  static const tools::records::RecordDescription<CreateBranch> &description();
};

} // namespace cli::models
