#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::models {

/// The project's branches as the service lists them.
struct ListBranches {
  /// One branch: its id, name (blank for the main branch) and slug, and the ids of the branches it was made
  /// from; `sourceId` and `parentId` are null for a top-level branch.
  struct BranchInfo {
    std::string projectId;
    std::string name;
    std::string slug;
    std::optional<std::string> parentId;
    std::optional<std::string> sourceId;

    bool operator==(const BranchInfo &) const = default;
    static const tools::records::RecordDescription<BranchInfo> &description();
  };

  std::vector<BranchInfo> branches;

  bool operator==(const ListBranches &) const = default;
  static const tools::records::RecordDescription<ListBranches> &description();
};

} // namespace cli::models
