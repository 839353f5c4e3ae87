/*
 * Builds the record description of a shared translation-memory entry; its single key, value, is
 * required.
 */
#include "cli/models/ShareTmEntry.hpp"

namespace cli::models {

const tools::records::RecordDescription<ShareTmEntry> &ShareTmEntry::description() {
  // Built once, on the first call.
  static const auto description =
      tools::records::RecordDescription<ShareTmEntry>("ShareTmEntry", "cli.models.ShareTmEntry")
          .field("value", &ShareTmEntry::value, tools::records::kRequired);
  return description;
}

} // namespace cli::models
