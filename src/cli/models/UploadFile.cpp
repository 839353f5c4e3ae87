/*
 * Builds the field table of UploadFile for the record codec, naming all twelve members in their
 * declaration order; none of them is marked kRequired.
 */
#include "cli/models/UploadFile.hpp"

namespace cli::models {

const tools::records::RecordDescription<UploadFile> &UploadFile::description() {
  // A function-local static, so the table is built once on the first call and that same object is
  // returned afterwards; the language makes this first initialisation thread-safe.
  static const auto description = tools::records::RecordDescription<UploadFile>("UploadFile", "cli.models.UploadFile")
                                      .field("appendId", &UploadFile::appendId)
                                      .field("type", &UploadFile::type)
                                      .field("features", &UploadFile::features)
                                      .field("lang", &UploadFile::lang)
                                      .field("group", &UploadFile::group)
                                      .field("buildType", &UploadFile::buildType)
                                      .field("productFlavors", &UploadFile::productFlavors)
                                      .field("module", &UploadFile::module)
                                      .field("library", &UploadFile::library)
                                      .field("path", &UploadFile::path)
                                      .field("file", &UploadFile::file)
                                      .field("remap", &UploadFile::remap);
  return description;
}

} // namespace cli::models
