/*
 * Builds the record description of one metadata file entry, with every key required.
 */
#include "cli/models/MetadataSingleFile.hpp"

namespace cli::models {

// A static local, built once.
const tools::records::RecordDescription<MetadataSingleFile> &MetadataSingleFile::description() {
  using tools::records::kRequired;
  // library, module, buildType and productFlavors are required yet std::optional, so each key must
  // appear while its value may be null. cdnFiles is an OrderedMap of strings.
  static const auto description =
      tools::records::RecordDescription<MetadataSingleFile>("MetadataSingleFile", "cli.models.MetadataSingleFile")
          .field("cdnHash", &MetadataSingleFile::cdnHash, kRequired)
          .field("file", &MetadataSingleFile::file, kRequired)
          .field("path", &MetadataSingleFile::path, kRequired)
          .field("library", &MetadataSingleFile::library, kRequired)
          .field("module", &MetadataSingleFile::module, kRequired)
          .field("buildType", &MetadataSingleFile::buildType, kRequired)
          .field("productFlavors", &MetadataSingleFile::productFlavors, kRequired)
          .field("cdnFiles", &MetadataSingleFile::cdnFiles, kRequired);
  return description;
}

} // namespace cli::models
