/*
 * Gives Schema its record description for the records library, which maps each JSON key such as
 * "$schema" or "$id" to the member that holds it. The description is built once and then shared by
 * every caller.
 */
#include "cli/config/validation/schema/Schema.hpp"

namespace cli::config::validation::schema {

const tools::records::RecordDescription<Schema> &Schema::recordDescription() {
  using tools::records::kRequired;
  // As a function-local static, this is built on the first call and reused afterwards, and C++
  // makes that first initialization thread-safe. Every field is required except "properties" and
  // "definitions".
  static const auto description =
      tools::records::RecordDescription<Schema>("Schema", "cli.config.validation.schema.Schema")
          .field("$schema", &Schema::schema, kRequired)
          .field("$id", &Schema::id, kRequired)
          .field("type", &Schema::type, kRequired)
          .field("default", &Schema::defaultValue, kRequired)
          .field("title", &Schema::title, kRequired)
          .field("description", &Schema::description, kRequired)
          .field("required", &Schema::required, kRequired)
          .field("additionalProperties", &Schema::additionalProperties, kRequired)
          .field("properties", &Schema::properties)
          .field("definitions", &Schema::definitions)
          .field("patternProperties", &Schema::patternProperties, kRequired);
  return description;
}

} // namespace cli::config::validation::schema
