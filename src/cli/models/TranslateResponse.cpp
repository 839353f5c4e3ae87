/*
 * Builds the field table of TranslateResponse for the record codec; only result is marked
 * kRequired, while items and message are listed without it.
 */
#include "cli/models/TranslateResponse.hpp"

namespace cli::models {

const tools::records::RecordDescription<TranslateResponse> &TranslateResponse::description() {
  static const auto description =
      tools::records::RecordDescription<TranslateResponse>("TranslateResponse", "cli.models.TranslateResponse")
          .field("result", &TranslateResponse::result, tools::records::kRequired)
          .field("items", &TranslateResponse::items)
          .field("message", &TranslateResponse::message);
  return description;
}

} // namespace cli::models
