/*
 * Builds the field table of the conversion section. The key strings are the names the codec uses,
 * so renaming one changes which files decode.
 */
#include "cli/config/Conversion.hpp"

#include "cli/config/serializers/CommaListSerializer.hpp"
#include "cli/config/serializers/ConversionOutputSerializer.hpp"

namespace cli::config {

using tools::records::kRequired;
using tools::records::normalisedBy;

const tools::records::RecordDescription<Conversion> &Conversion::description() {
  // Of the three fields, only excludedLangs and actions carry a normaliser, from
  // CommaListSerializer and ConversionOutputSerializer; folder takes none. The table is built once
  // as a function-local static.
  static const auto description =
      tools::records::RecordDescription<Conversion>("Conversion", "com.parlento.cli.config.Conversion")
          .field("folder", &Conversion::folder)
          .field("excludedLangs", &Conversion::excludedLangs,
                 normalisedBy(&serializers::CommaListSerializer::transformDeserialize))
          .field("actions", &Conversion::actions,
                 normalisedBy(&serializers::ConversionOutputSerializer::transformDeserialize));
  return description;
}

} // namespace cli::config
