/*
 * Builds the field table of UploadRequest for the record codec, listing its seventeen members with
 * their JSON names in declaration order.
 */
#include "cli/models/UploadRequest.hpp"

namespace cli::models {

const tools::records::RecordDescription<UploadRequest> &UploadRequest::description() {
  using tools::records::kRequired;
  // Marked kRequired are both keys, deprecateMissing, importAsNew, appVersion, files, keySeparator
  // and the two key lists; branch, deprecate, allowDuplicateKeys, filterSource, forceCurrent,
  // forceSource, noSourceChangedLangs and config are not. The table is built once and then shared.
  static const auto description =
      tools::records::RecordDescription<UploadRequest>("UploadRequest", "cli.models.UploadRequest")
          .field("readKey", &UploadRequest::readKey, kRequired)
          .field("writeKey", &UploadRequest::writeKey, kRequired)
          .field("branch", &UploadRequest::branch)
          .field("deprecateMissing", &UploadRequest::deprecateMissing, kRequired)
          .field("deprecate", &UploadRequest::deprecate)
          .field("importAsNew", &UploadRequest::importAsNew, kRequired)
          .field("allowDuplicateKeys", &UploadRequest::allowDuplicateKeys)
          .field("appVersion", &UploadRequest::appVersion, kRequired)
          .field("filterSource", &UploadRequest::filterSource)
          .field("forceCurrent", &UploadRequest::forceCurrent)
          .field("forceSource", &UploadRequest::forceSource)
          .field("noSourceChangedLangs", &UploadRequest::noSourceChangedLangs)
          .field("files", &UploadRequest::files, kRequired)
          .field("keySeparator", &UploadRequest::keySeparator, kRequired)
          .field("includeKeys", &UploadRequest::includeKeys, kRequired)
          .field("excludeKeys", &UploadRequest::excludeKeys, kRequired)
          .field("config", &UploadRequest::config);
  return description;
}

} // namespace cli::models
