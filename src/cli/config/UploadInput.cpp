/*
 * Builds the field table of one upload file rule. features may be a comma text, which is split
 * into trimmed parts. conditions may be a text or nested arrays, which become condition groups.
 * Every other key is read as given.
 */
#include "cli/config/UploadInput.hpp"

#include "cli/config/serializers/CommaListSerializer.hpp"
#include "cli/config/serializers/ConditionsSerializer.hpp"

namespace cli::config {

using tools::records::kRequired;
using tools::records::normalisedBy;

const tools::records::RecordDescription<UploadInput> &UploadInput::description() {
  // Built once on the first call and reused. appendId, excludes and remap have no normaliser, so
  // they must already arrive in their own JSON shapes.
  static const auto description =
      tools::records::RecordDescription<UploadInput>("UploadInput", "com.parlento.cli.config.UploadInput")
          .field("appendId", &UploadInput::appendId)
          .field("type", &UploadInput::type)
          .field("features", &UploadInput::features,
                 normalisedBy(&serializers::CommaListSerializer::transformDeserialize))
          .field("conditions", &UploadInput::conditions,
                 normalisedBy(&serializers::ConditionsSerializer::transformDeserialize))
          .field("lang", &UploadInput::lang)
          .field("group", &UploadInput::group)
          .field("buildType", &UploadInput::buildType)
          .field("productFlavors", &UploadInput::productFlavors)
          .field("module", &UploadInput::module)
          .field("library", &UploadInput::library)
          .field("path", &UploadInput::path)
          .field("file", &UploadInput::file)
          .field("pattern", &UploadInput::pattern)
          .field("excludes", &UploadInput::excludes)
          .field("remap", &UploadInput::remap);
  return description;
}

} // namespace cli::config
