#include "cli/models/UploadFileRemap.hpp"

namespace cli::models {

const tools::records::RecordDescription<UploadFileRemap> &UploadFileRemap::description() {
  // The record belongs to the upload request, whose records are named cli.models.*; the same name shows in
  // the configuration's decoding errors because a configured remap is decoded with this codec.
  static const auto description =
      tools::records::RecordDescription<UploadFileRemap>("Remap", "cli.models.UploadFile.Remap")
          .field("type", &UploadFileRemap::type, tools::records::kRequired)
          .field("flatten", &UploadFileRemap::flatten)
          .field("nest", &UploadFileRemap::nest)
          .field("array", &UploadFileRemap::array)
          .field("plural", &UploadFileRemap::plural);
  return description;
}

} // namespace cli::models
