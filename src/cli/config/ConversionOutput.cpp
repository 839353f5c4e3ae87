/*
 * Declares how one conversion action maps to JSON. Each member is listed under its key, and some
 * fields pass a serializer's transformDeserialize through normalisedBy.
 */
#include "cli/config/ConversionOutput.hpp"

#include "cli/config/serializers/BooleanSerializer.hpp"
#include "cli/config/serializers/ConditionsSerializer.hpp"
#include "cli/config/serializers/MapCommaListSerializer.hpp"

namespace cli::config {

using tools::records::kRequired;
using tools::records::normalisedBy;

const tools::records::RecordDescription<ConversionOutput> &ConversionOutput::description() {
  // type is the only field marked kRequired. The six fields stop, forcePluralType, forceArrayType,
  // filterStrings, filterArrays and filterPlurals share BooleanSerializer. conditions uses
  // ConditionsSerializer and langExpansions uses MapCommaListSerializer. All other fields,
  // langAliases and params among them, take no normaliser.
  static const auto description =
      tools::records::RecordDescription<ConversionOutput>("ConversionOutput",
                                                          "com.parlento.cli.config.ConversionOutput")
          .field("group", &ConversionOutput::group)
          .field("conditions", &ConversionOutput::conditions,
                 normalisedBy(&serializers::ConditionsSerializer::transformDeserialize))
          .field("stop", &ConversionOutput::stop, normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("output", &ConversionOutput::output)
          .field("langAliases", &ConversionOutput::langAliases)
          .field("langExpansions", &ConversionOutput::langExpansions,
                 normalisedBy(&serializers::MapCommaListSerializer::transformDeserialize))
          .field("keySeparator", &ConversionOutput::keySeparator)
          .field("includeKeys", &ConversionOutput::includeKeys)
          .field("excludeKeys", &ConversionOutput::excludeKeys)
          .field("replacements", &ConversionOutput::replacements)
          .field("changeExtension", &ConversionOutput::changeExtension)
          .field("type", &ConversionOutput::type, kRequired)
          .field("arrayType", &ConversionOutput::arrayType)
          .field("pluralType", &ConversionOutput::pluralType)
          .field("forcePluralType", &ConversionOutput::forcePluralType,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("forceArrayType", &ConversionOutput::forceArrayType,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("filterStrings", &ConversionOutput::filterStrings,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("filterArrays", &ConversionOutput::filterArrays,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("filterPlurals", &ConversionOutput::filterPlurals,
                 normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("params", &ConversionOutput::params);
  // The reference points to a function-local static built once on the first call, so callers may
  // keep it for the whole program.
  return description;
}

} // namespace cli::config
