/*
 * Builds the record description of the metadata document; all four keys are required.
 */
#include "cli/models/MetadataFile.hpp"

namespace cli::models {

const tools::records::RecordDescription<MetadataFile> &MetadataFile::description() {
  using tools::records::kRequired;
  // languages and files are vectors of MetadataLang and MetadataSingleFile, and each of those
  // types has a description of its own.
  static const auto description =
      tools::records::RecordDescription<MetadataFile>("MetadataFile", "cli.models.MetadataFile")
          .field("projectUrl", &MetadataFile::projectUrl, kRequired)
          .field("baseLocale", &MetadataFile::baseLocale, kRequired)
          .field("languages", &MetadataFile::languages, kRequired)
          .field("files", &MetadataFile::files, kRequired);
  return description;
}

} // namespace cli::models
