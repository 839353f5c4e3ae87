/*
 * Builds the record description of one project file, with all seven keys required and listed in
 * member order.
 */
#include "cli/models/ProjectFile.hpp"

namespace cli::models {

// Built once.
const tools::records::RecordDescription<ProjectFile> &ProjectFile::description() {
  using tools::records::kRequired;
  // The members pathId and typeId are std::int16_t, so they hold only values from -32768 to 32767.
  static const auto description =
      tools::records::RecordDescription<ProjectFile>("ProjectFile", "cli.models.ProjectFile")
          .field("shaId", &ProjectFile::shaId, kRequired)
          .field("pathId", &ProjectFile::pathId, kRequired)
          .field("typeId", &ProjectFile::typeId, kRequired)
          .field("path", &ProjectFile::path, kRequired)
          .field("library", &ProjectFile::library, kRequired)
          .field("name", &ProjectFile::name, kRequired)
          .field("zipCdnUri", &ProjectFile::zipCdnUri, kRequired);
  return description;
}

} // namespace cli::models
