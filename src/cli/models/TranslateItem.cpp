/*
 * Builds the field table that ties each JSON name to its TranslateItem member for the record
 * codec, with key and source marked kRequired.
 */
#include "cli/models/TranslateItem.hpp"

namespace cli::models {

const tools::records::RecordDescription<TranslateItem> &TranslateItem::description() {
  using tools::records::kRequired;
  // A function-local static: it is built on the first call only, and every later call returns the
  // same table.
  static const auto description =
      tools::records::RecordDescription<TranslateItem>("TranslateItem", "cli.models.TranslateItem")
          .field("key", &TranslateItem::key, kRequired)
          .field("source", &TranslateItem::source, kRequired)
          .field("comment", &TranslateItem::comment)
          .field("lengthLimit", &TranslateItem::lengthLimit)
          .field("file", &TranslateItem::file)
          .field("conversation", &TranslateItem::conversation)
          .field("similar", &TranslateItem::similar)
          .field("sharetm", &TranslateItem::sharetm);
  return description;
}

} // namespace cli::models
