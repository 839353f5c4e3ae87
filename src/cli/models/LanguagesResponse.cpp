/*
 * Builds the record description that maps each JSON key of a language entry to its
 * LanguagesResponse member.
 */
#include "cli/models/LanguagesResponse.hpp"

namespace cli::models {

// The description is built once, on the first call, and every later call returns that same
// instance.
const tools::records::RecordDescription<LanguagesResponse> &LanguagesResponse::description() {
  using tools::records::kRequired;
  // Keys are listed in member order and each one carries kRequired, so none of the statistics is
  // optional.
  static const auto description =
      tools::records::RecordDescription<LanguagesResponse>("LanguagesResponse", "cli.models.LanguagesResponse")
          .field("id", &LanguagesResponse::id, kRequired)
          .field("isSource", &LanguagesResponse::isSource, kRequired)
          .field("code", &LanguagesResponse::code, kRequired)
          .field("name", &LanguagesResponse::name, kRequired)
          .field("total", &LanguagesResponse::total, kRequired)
          .field("review", &LanguagesResponse::review, kRequired)
          .field("current", &LanguagesResponse::current, kRequired)
          .field("sourceChanged", &LanguagesResponse::sourceChanged, kRequired)
          .field("needImprovement", &LanguagesResponse::needImprovement, kRequired)
          .field("published", &LanguagesResponse::published, kRequired);
  return description;
}

} // namespace cli::models
