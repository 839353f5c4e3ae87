#pragma once

#include "cli/commands/impl/branch/BranchAccess.hpp"
#include "cli/models/ListBranches.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::commands::impl {

/// Lists the project's branches: each branch's web link and its name, drawn as a tree in which a branch sits
/// under the branch it was made from.
class BranchListImpl {
public:
  using BranchInfo = models::ListBranches::BranchInfo;

  /// The id that stands for "no parent or source": the tree is walked from it.
  static constexpr const char *kRootId = "_e0";

  BranchListImpl(std::string url, std::string config, std::optional<std::string> keyFile,
                 std::optional<std::string> writeKey, std::optional<std::string> readKey);

  /// Loads the configuration (the read key is required), fetches the branches and prints them. Every failure is
  /// handed to ExceptionProcessor; nothing is thrown.
  void process() const;

  /// Prints the header, the tree of `branches` (in the service's order) and the closing rule, or "No branches
  /// found." for none.
  static void printBranches(const std::vector<BranchInfo> &branches);
  /// Sorts (branches without a parent first, in their order, then by name) and normalises the list: a blank
  /// name becomes "main", a null id the root id, and a branch without a source takes its parent as source.
  static std::vector<BranchInfo> normalise(std::vector<BranchInfo> branches);
  /// Prints the tree of normalised `branches`: the branches whose source is the root id, each followed by the
  /// branches made from it, deeper levels indented below their parent. An id lists its children once at most,
  /// under its first printed branch, so every reply ends the walk and prints each reachable branch once.
  static void printStructure(const std::vector<BranchInfo> &branches);
  /// Prints one row: the branch's link, then `treePrefix` (empty for a root, at `depth` 0) and the name.
  static void printSingle(const std::string &name, const std::string &projectId, std::size_t depth,
                          const std::string &treePrefix);

  const branch::BranchAccess &access() const noexcept { return access_; }
  bool operator==(const BranchListImpl &) const = default;

private:
  branch::BranchAccess access_;
};

} // namespace cli::commands::impl
