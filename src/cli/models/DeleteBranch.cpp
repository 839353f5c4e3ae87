/*
 * Describes DeleteBranch as a record with one required field, "branch", built once on the first
 * call and shared after that.
 */
#include "cli/models/DeleteBranch.hpp"

namespace cli::models {

const tools::records::RecordDescription<DeleteBranch> &DeleteBranch::description() {
  static const auto description =
      tools::records::RecordDescription<DeleteBranch>("DeleteBranch", "cli.models.DeleteBranch")
          .field("branch", &DeleteBranch::branch, tools::records::kRequired);
  return description;
}

} // namespace cli::models
