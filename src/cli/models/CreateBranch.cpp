/*
 * Describes CreateBranch for the record tools, with all three fields marked required, including
 * the boolean "empty". It is built once, on the first call, and returned by reference after that.
 */
#include "cli/models/CreateBranch.hpp"

namespace cli::models {

const tools::records::RecordDescription<CreateBranch> &CreateBranch::description() {
  using tools::records::kRequired;
  static const auto description =
      tools::records::RecordDescription<CreateBranch>("CreateBranch", "cli.models.CreateBranch")
          .field("source", &CreateBranch::source, kRequired)
          .field("target", &CreateBranch::target, kRequired)
          .field("empty", &CreateBranch::empty, kRequired);
  return description;
}

} // namespace cli::models
