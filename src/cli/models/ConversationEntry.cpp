/*
 * Describes ConversationEntry for the record tools, with both "user" and "comment" marked
 * required. It is built once, on the first call, and shared by reference after that.
 */
#include "cli/models/ConversationEntry.hpp"

namespace cli::models {

const tools::records::RecordDescription<ConversationEntry> &ConversationEntry::description() {
  using tools::records::kRequired;
  static const auto description =
      tools::records::RecordDescription<ConversationEntry>("ConversationEntry", "cli.models.ConversationEntry")
          .field("user", &ConversationEntry::user, kRequired)
          .field("comment", &ConversationEntry::comment, kRequired);
  return description;
}

} // namespace cli::models
