/*
 * Builds the record description of the schema reply, whose single key enums is required.
 */
#include "cli/models/SchemaResponse.hpp"

namespace cli::models {

const tools::records::RecordDescription<SchemaResponse> &SchemaResponse::description() {
  // Built once, on the first call.
  static const auto description =
      tools::records::RecordDescription<SchemaResponse>("SchemaResponse", "cli.models.SchemaResponse")
          .field("enums", &SchemaResponse::enums, tools::records::kRequired);
  return description;
}

} // namespace cli::models
