/*
 * Builds the record description of the branch rename and promotion body; both keys are required.
 */
#include "cli/models/RenameBranch.hpp"

namespace cli::models {

const tools::records::RecordDescription<RenameBranch> &RenameBranch::description() {
  using tools::records::kRequired;
  // A static local, built once on the first call.
  static const auto description =
      tools::records::RecordDescription<RenameBranch>("RenameBranch", "cli.models.RenameBranch")
          .field("branch", &RenameBranch::branch, kRequired)
          .field("name", &RenameBranch::name, kRequired);
  return description;
}

} // namespace cli::models
