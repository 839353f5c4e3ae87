#include "cli/models/UploadFileRemap.hpp"

namespace cli::models {

const tools::records::RecordDescription<UploadFileRemap> &UploadFileRemap::description() {
  static const auto description =
      tools::records::RecordDescription<UploadFileRemap>("Remap", "com.parlento.cli.models.UploadFile.Remap")
          .field("type", &UploadFileRemap::type, tools::records::kRequired)
          .field("flatten", &UploadFileRemap::flatten)
          .field("nest", &UploadFileRemap::nest)
          .field("array", &UploadFileRemap::array)
          .field("plural", &UploadFileRemap::plural);
  return description;
}

} // namespace cli::models
