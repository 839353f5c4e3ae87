#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>

namespace cli::models {

/// The remapping of an uploaded file's structure (the `remap` of an upload file rule): the target type and the
/// optional separators and formats. Its text form is "Remap(type=..., flatten=..., ...)".
struct UploadFileRemap {
  std::string type;
  std::optional<std::string> flatten;
  std::optional<std::string> nest;
  std::optional<std::string> array;
  std::optional<std::string> plural;

  friend bool operator==(const UploadFileRemap &, const UploadFileRemap &) = default;
  /// The field table: `type` required, the other four nullable.
  static const tools::records::RecordDescription<UploadFileRemap> &description();
};

} // namespace cli::models
