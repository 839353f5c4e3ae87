#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <string>

namespace cli::models {

/// One file of the project as the service's file list gives it. All keys are required.
struct ProjectFile {
  /// The file's id on the service; `file rename` and `file delete` take it.
  std::string shaId;
  std::int16_t pathId = 0;
  std::int16_t typeId = 0;
  std::string path;
  std::string library;
  std::string name;
  /// Path of the file's ZIP archive relative to the CDN base address; may be blank.
  std::string zipCdnUri;

  bool operator==(const ProjectFile &) const = default;
  static const tools::records::RecordDescription<ProjectFile> &description();
};

} // namespace cli::models
