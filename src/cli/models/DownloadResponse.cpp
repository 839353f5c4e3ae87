/*
 * Describes the reply to a download request: the project's id and URL, its base language, and the
 * list of files, each read through DownloadFile's own description. projectCdnJson and projectCdnJs
 * are the only fields not marked required.
 */
#include "cli/models/DownloadResponse.hpp"

namespace cli::models {

const tools::records::RecordDescription<DownloadResponse> &DownloadResponse::description() {
  using tools::records::kRequired;
  // Built once, on the first call; every later call returns the same object.
  static const auto description =
      tools::records::RecordDescription<DownloadResponse>("DownloadResponse", "cli.models.DownloadResponse")
          .field("projectId", &DownloadResponse::projectId, kRequired)
          .field("projectUrl", &DownloadResponse::projectUrl, kRequired)
          .field("projectCdnJson", &DownloadResponse::projectCdnJson)
          .field("projectCdnJs", &DownloadResponse::projectCdnJs)
          .field("baseLangId", &DownloadResponse::baseLangId, kRequired)
          .field("baseLang", &DownloadResponse::baseLang, kRequired)
          .field("files", &DownloadResponse::files, kRequired);
  return description;
}

} // namespace cli::models
