/*
 * Builds the field table of one download output rule. conditions may be a text or nested arrays
 * and is turned into condition groups, stop accepts yes/no texts, and group, output and
 * changeExtension are read as given.
 */
#include "cli/config/DownloadOutput.hpp"

#include "cli/config/serializers/BooleanSerializer.hpp"
#include "cli/config/serializers/ConditionsSerializer.hpp"

namespace cli::config {

using tools::records::kRequired;
using tools::records::normalisedBy;

const tools::records::RecordDescription<DownloadOutput> &DownloadOutput::description() {
  // Built on the first call and shared afterwards.
  static const auto description =
      tools::records::RecordDescription<DownloadOutput>("DownloadOutput", "com.parlento.cli.config.DownloadOutput")
          .field("group", &DownloadOutput::group)
          .field("conditions", &DownloadOutput::conditions,
                 normalisedBy(&serializers::ConditionsSerializer::transformDeserialize))
          .field("stop", &DownloadOutput::stop, normalisedBy(&serializers::BooleanSerializer::transformDeserialize))
          .field("output", &DownloadOutput::output)
          .field("changeExtension", &DownloadOutput::changeExtension);
  return description;
}

} // namespace cli::config
