/*
 * Builds the `upload` section's field table once and returns it by reference. Eight flags accept
 * yes/no texts through BooleanSerializer. noSourceChanged accepts true, false, a comma text or an
 * array and becomes a language list. files accepts a single text, a rule object or a mixed array
 * and becomes a list of rule objects. The remaining keys are read as given.
 */
#include "cli/config/Upload.hpp"

#include "cli/config/serializers/BooleanSerializer.hpp"
#include "cli/config/serializers/NoSourceChangedSerializer.hpp"
#include "cli/config/serializers/UploadFilesSerializer.hpp"

namespace cli::config {

using tools::records::kRequired;
using tools::records::normalisedBy;

// deprecate is a text rather than a flag, so it takes no boolean normaliser even though it sits
// among the flags.
const tools::records::RecordDescription<Upload> &Upload::description() {
  // features, includeKeys and excludeKeys have no comma normaliser here, unlike UploadInput's
  // features, so a comma text in them is not split.
  static const auto description =
      tools::records::RecordDescription<Upload>("Upload", "com.parlento.cli.config.Upload")
          .field("force", &Upload::force, normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("deprecate", &Upload::deprecate)
          .field("deprecateMissing", &Upload::deprecateMissing,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("importAsNew", &Upload::importAsNew,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("allowDuplicateKeys", &Upload::allowDuplicateKeys,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("skipFailedAutodetection", &Upload::skipFailedAutodetection,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("filterSource", &Upload::filterSource,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("forceCurrent", &Upload::forceCurrent,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("forceSource", &Upload::forceSource,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("noSourceChanged", &Upload::noSourceChanged,
                 normalisedBy(&serializers::NoSourceChangedSerializer::transformDeserialize))
          .field("appVersion", &Upload::appVersion)
          .field("type", &Upload::type)
          .field("features", &Upload::features)
          .field("folder", &Upload::folder)
          .field("files", &Upload::files, normalisedBy(&serializers::UploadFilesSerializer::transformDeserialize))
          .field("keySeparator", &Upload::keySeparator)
          .field("includeKeys", &Upload::includeKeys)
          .field("excludeKeys", &Upload::excludeKeys);
  return description;
}

} // namespace cli::config
