/*
 * Builds the record description of the branch merge request; only the two branch names are marked
 * required.
 */
#include "cli/models/MergeBranches.hpp"

namespace cli::models {

// Built as a static local on the first call and shared afterwards; C++ runs that first
// initialization once, even when calls come from several threads at the same time.
const tools::records::RecordDescription<MergeBranches> &MergeBranches::description() {
  using tools::records::kRequired;
  // The thirteen option keys lack kRequired; their defaults, such as resolveConflicts "skip" and
  // createFiles true, are set in the struct, not here.
  static const auto description =
      tools::records::RecordDescription<MergeBranches>("MergeBranches", "cli.models.MergeBranches")
          .field("branch1", &MergeBranches::branch1, kRequired)
          .field("branch2", &MergeBranches::branch2, kRequired)
          .field("resolveConflicts", &MergeBranches::resolveConflicts)
          .field("conflictsOnly", &MergeBranches::conflictsOnly)
          .field("forceConflicts", &MergeBranches::forceConflicts)
          .field("timeBasedConflicts", &MergeBranches::timeBasedConflicts)
          .field("timeBasedBidirectional", &MergeBranches::timeBasedBidirectional)
          .field("skipExisting", &MergeBranches::skipExisting)
          .field("createFiles", &MergeBranches::createFiles)
          .field("createPhrases", &MergeBranches::createPhrases)
          .field("createLangs", &MergeBranches::createLangs)
          .field("deprecateMissing", &MergeBranches::deprecateMissing)
          .field("dontReportConflicts", &MergeBranches::dontReportConflicts)
          .field("langs", &MergeBranches::langs)
          .field("phrases", &MergeBranches::phrases);
  return description;
}

} // namespace cli::models
