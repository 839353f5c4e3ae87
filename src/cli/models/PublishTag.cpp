/*
 * Builds the record description of one release tag; all three keys are required.
 */
#include "cli/models/PublishTag.hpp"

namespace cli::models {

const tools::records::RecordDescription<PublishTag> &PublishTag::description() {
  using tools::records::kRequired;
  // Built on the first call and kept as a static; each call returns that same instance.
  static const auto description = tools::records::RecordDescription<PublishTag>("PublishTag", "cli.models.PublishTag")
                                      .field("id", &PublishTag::id, kRequired)
                                      .field("name", &PublishTag::name, kRequired)
                                      .field("published", &PublishTag::published, kRequired);
  return description;
}

} // namespace cli::models
