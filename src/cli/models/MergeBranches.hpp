#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::models {

/// Request of the branch merge family (analysis, conflicts, failures, merge): merge `branch1` into `branch2`
/// with the given conflict handling; `langs` and `phrases` restrict it, null meaning all.
struct MergeBranches {
  std::string branch1;
  std::string branch2;
  std::string resolveConflicts = "skip";
  bool conflictsOnly = false;
  bool forceConflicts = true;
  bool timeBasedConflicts = false;
  bool timeBasedBidirectional = false;
  bool skipExisting = false;
  bool createFiles = true;
  bool createPhrases = true;
  bool createLangs = true;
  bool deprecateMissing = false;
  bool dontReportConflicts = false;
  std::optional<std::vector<std::string>> langs;
  std::optional<std::vector<std::string>> phrases;

  bool operator==(const MergeBranches &) const = default;
  static const tools::records::RecordDescription<MergeBranches> &description();
};

} // namespace cli::models
