/*
 * Maps each field name of the service's file description to the DownloadFile member of the same
 * name. Each field's type, such as the 16-bit langParlentoId or the string list productFlavors,
 * comes from the member pointer. Of the 22 fields, only the five "parlento" fields and
 * "langPluralJs" are left unmarked by kRequired. The description is built once, when this function
 * is first called, and returned by reference after that.
 */
#include "cli/models/DownloadFile.hpp"

namespace cli::models {

const tools::records::RecordDescription<DownloadFile> &DownloadFile::description() {
  using tools::records::kRequired;
  // The field calls are chained in the same order as the struct's members. A name added here must
  // match both the service's key and a member of DownloadFile.
  static const auto description =
      tools::records::RecordDescription<DownloadFile>("DownloadFile", "cli.models.DownloadFile")
          .field("appendId", &DownloadFile::appendId, kRequired)
          .field("parlentoFileId", &DownloadFile::parlentoFileId)
          .field("parlentoFile", &DownloadFile::parlentoFile)
          .field("parlentoSimple", &DownloadFile::parlentoSimple)
          .field("parlentoBaseFileId", &DownloadFile::parlentoBaseFileId)
          .field("parlentoCdnUri", &DownloadFile::parlentoCdnUri)
          .field("types", &DownloadFile::types, kRequired)
          .field("file", &DownloadFile::file, kRequired)
          .field("path", &DownloadFile::path, kRequired)
          .field("library", &DownloadFile::library, kRequired)
          .field("module", &DownloadFile::module, kRequired)
          .field("buildType", &DownloadFile::buildType, kRequired)
          .field("productFlavors", &DownloadFile::productFlavors, kRequired)
          .field("groups", &DownloadFile::groups, kRequired)
          .field("language", &DownloadFile::language, kRequired)
          .field("region", &DownloadFile::region, kRequired)
          .field("script", &DownloadFile::script, kRequired)
          .field("langName", &DownloadFile::langName, kRequired)
          .field("langNameEn", &DownloadFile::langNameEn, kRequired)
          .field("langRtl", &DownloadFile::langRtl, kRequired)
          .field("langParlentoId", &DownloadFile::langParlentoId, kRequired)
          .field("langPluralJs", &DownloadFile::langPluralJs);
  return description;
}

} // namespace cli::models
