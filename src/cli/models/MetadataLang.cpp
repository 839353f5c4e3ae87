/*
 * Builds the record description of one metadata language.
 */
#include "cli/models/MetadataLang.hpp"

namespace cli::models {

// Built once, on the first call.
const tools::records::RecordDescription<MetadataLang> &MetadataLang::description() {
  using tools::records::kRequired;
  // The four keys without kRequired are exactly the std::optional members region, script, aliasOf
  // and expansionOf; language, isRtl, name and localizedName must be present.
  static const auto description =
      tools::records::RecordDescription<MetadataLang>("MetadataLang", "cli.models.MetadataLang")
          .field("language", &MetadataLang::language, kRequired)
          .field("region", &MetadataLang::region)
          .field("script", &MetadataLang::script)
          .field("isRtl", &MetadataLang::isRtl, kRequired)
          .field("name", &MetadataLang::name, kRequired)
          .field("localizedName", &MetadataLang::localizedName, kRequired)
          .field("aliasOf", &MetadataLang::aliasOf)
          .field("expansionOf", &MetadataLang::expansionOf);
  return description;
}

} // namespace cli::models
