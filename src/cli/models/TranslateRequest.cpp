/*
 * Builds the field table of TranslateRequest for the record codec, pairing each JSON name with its
 * member; from, to and items are marked kRequired, while engine, level and fallback are not.
 */
#include "cli/models/TranslateRequest.hpp"

namespace cli::models {

const tools::records::RecordDescription<TranslateRequest> &TranslateRequest::description() {
  using tools::records::kRequired;
  static const auto description =
      tools::records::RecordDescription<TranslateRequest>("TranslateRequest", "cli.models.TranslateRequest")
          .field("from", &TranslateRequest::from, kRequired)
          .field("to", &TranslateRequest::to, kRequired)
          .field("items", &TranslateRequest::items, kRequired)
          .field("engine", &TranslateRequest::engine)
          .field("level", &TranslateRequest::level)
          .field("fallback", &TranslateRequest::fallback);
  return description;
}

} // namespace cli::models
