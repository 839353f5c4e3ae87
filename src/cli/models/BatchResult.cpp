/*
 * Describes BatchResult's fields by name for the record tools; only "result" is marked required.
 * The description is built once, on the first call, and the same object is returned by reference
 * after that.
 */
#include "cli/models/BatchResult.hpp"

namespace cli::models {

const tools::records::RecordDescription<BatchResult> &BatchResult::description() {
  using tools::records::kRequired;
  static const auto description =
      tools::records::RecordDescription<BatchResult>("BatchResult", "cli.models.BatchResult")
          .field("result", &BatchResult::result, kRequired)
          .field("id", &BatchResult::id)
          .field("message", &BatchResult::message);
  return description;
}

} // namespace cli::models
