/*
 * Builds two record descriptions: one for a single branch entry and one for the list that holds
 * those entries.
 */
#include "cli/models/ListBranches.hpp"

namespace cli::models {

// A static local, built on the first call; both descriptions in this file follow that build-once
// pattern.
const tools::records::RecordDescription<ListBranches::BranchInfo> &ListBranches::BranchInfo::description() {
  using tools::records::kRequired;
  // Both ids are required keys: the service always sends them, as null for a top-level branch.
  static const auto description =
      tools::records::RecordDescription<BranchInfo>("BranchInfo", "cli.models.ListBranches.BranchInfo")
          .field("projectId", &BranchInfo::projectId, kRequired)
          .field("name", &BranchInfo::name, kRequired)
          .field("slug", &BranchInfo::slug, kRequired)
          .field("parentId", &BranchInfo::parentId, kRequired)
          .field("sourceId", &BranchInfo::sourceId, kRequired);
  return description;
}

// The "branches" key lacks kRequired, unlike every BranchInfo key, so a reply may omit the list.
const tools::records::RecordDescription<ListBranches> &ListBranches::description() {
  static const auto description =
      tools::records::RecordDescription<ListBranches>("ListBranches", "cli.models.ListBranches")
          .field("branches", &ListBranches::branches);
  return description;
}

} // namespace cli::models
