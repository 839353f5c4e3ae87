/*
 * Builds the record description of a background operation's progress; only resultId and status are
 * required.
 */
#include "cli/models/ProgressResult.hpp"

namespace cli::models {

// Returns the one static instance, built on the first call.
const tools::records::RecordDescription<ProgressResult> &ProgressResult::description() {
  using tools::records::kRequired;
  // The seven counters, lastError, flags and customId lack kRequired; the struct gives each
  // counter 0 and flags an empty list as defaults.
  static const auto description =
      tools::records::RecordDescription<ProgressResult>("ProgressResult", "cli.models.ProgressResult")
          .field("resultId", &ProgressResult::resultId, kRequired)
          .field("status", &ProgressResult::status, kRequired)
          .field("scheduled", &ProgressResult::scheduled)
          .field("selected", &ProgressResult::selected)
          .field("total", &ProgressResult::total)
          .field("processable", &ProgressResult::processable)
          .field("processed", &ProgressResult::processed)
          .field("errors", &ProgressResult::errors)
          .field("skipped", &ProgressResult::skipped)
          .field("lastError", &ProgressResult::lastError)
          .field("flags", &ProgressResult::flags)
          .field("customId", &ProgressResult::customId);
  return description;
}

} // namespace cli::models
