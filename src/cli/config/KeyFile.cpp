/*
 * Builds the key file's field table, with both keys marked kRequired.
 */
#include "cli/config/KeyFile.hpp"

namespace cli::config {

using tools::records::kRequired;
using tools::records::normalisedBy;

const tools::records::RecordDescription<KeyFile> &KeyFile::description() {
  // Neither key has a normaliser, so each is read exactly as the JSON gives it.
  static const auto description =
      tools::records::RecordDescription<KeyFile>("KeyFile", "com.parlento.cli.config.KeyFile")
          .field("writeKey", &KeyFile::writeKey, kRequired)
          .field("readKey", &KeyFile::readKey, kRequired);
  return description;
}

} // namespace cli::config
