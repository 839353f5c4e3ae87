/*
 * Builds the `download` section's field table once and names each key in order. Keys that accept
 * loose shapes get a normaliser: includeSourceLang takes yes/no texts, langExpansions values and
 * excludedLangs take comma texts, and files takes a single text, a rule object or a mixed array.
 * Every other key is read as the JSON gives it.
 */
#include "cli/config/Download.hpp"

#include "cli/config/serializers/BooleanSerializer.hpp"
#include "cli/config/serializers/CommaListSerializer.hpp"
#include "cli/config/serializers/DownloadFilesSerializer.hpp"
#include "cli/config/serializers/MapCommaListSerializer.hpp"

namespace cli::config {

using tools::records::kRequired;
using tools::records::normalisedBy;

const tools::records::RecordDescription<Download> &Download::description() {
  // A function-local static, so the table is built on the first call only and the returned
  // reference stays valid for every later caller.
  static const auto description =
      tools::records::RecordDescription<Download>("Download", "com.parlento.cli.config.Download")
          .field("folder", &Download::folder)
          .field("metadataVersion", &Download::metadataVersion)
          .field("metadataFileJson", &Download::metadataFileJson)
          .field("metadataFileJs", &Download::metadataFileJs)
          .field("metadataFileTs", &Download::metadataFileTs)
          .field("includeSourceLang", &Download::includeSourceLang,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("langAliases", &Download::langAliases)
          .field("langExpansions", &Download::langExpansions,
                 normalisedBy(&serializers::MapCommaListSerializer::transformDeserialize))
          .field("excludedLangs", &Download::excludedLangs,
                 normalisedBy(&serializers::CommaListSerializer::transformDeserialize))
          .field("files", &Download::files, normalisedBy(&serializers::DownloadFilesSerializer::transformDeserialize));
  return description;
}

} // namespace cli::config
