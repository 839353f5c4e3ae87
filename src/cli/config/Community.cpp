/*
 * Builds the field table of Community, listing each member under its JSON key. No field is marked
 * kRequired or given a normaliser.
 */
#include "cli/config/Community.hpp"

namespace cli::config {

using tools::records::kRequired;
using tools::records::normalisedBy;

const tools::records::RecordDescription<Community> &Community::recordDescription() {
  // The table is a function-local static, so it is built once on the first call, and the returned
  // reference stays valid for the whole program.
  static const auto table =
      tools::records::RecordDescription<Community>("Community", "com.parlento.cli.config.Community")
          .field("enabled", &Community::enabled)
          .field("author", &Community::author)
          .field("email", &Community::email)
          .field("company", &Community::company)
          .field("website", &Community::website)
          .field("tags", &Community::tags)
          .field("description", &Community::description);
  return table;
}

} // namespace cli::config
