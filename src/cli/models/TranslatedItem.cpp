/*
 * Builds the field table of TranslatedItem for the record codec; all three fields, key, source and
 * translation, are marked kRequired.
 */
#include "cli/models/TranslatedItem.hpp"

namespace cli::models {

const tools::records::RecordDescription<TranslatedItem> &TranslatedItem::description() {
  using tools::records::kRequired;
  // Built on the first call only and shared by every later one.
  static const auto description =
      tools::records::RecordDescription<TranslatedItem>("TranslatedItem", "cli.models.TranslatedItem")
          .field("key", &TranslatedItem::key, kRequired)
          .field("source", &TranslatedItem::source, kRequired)
          .field("translation", &TranslatedItem::translation, kRequired);
  return description;
}

} // namespace cli::models
