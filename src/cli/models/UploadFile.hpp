#pragma once

#include "cli/models/UploadFileRemap.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli::models {

/// One file of an upload batch as the upload request describes it. Every field is optional; under settings that
/// leave defaults out an entry writes only what differs from its default, so a bare entry encodes as "{}".
struct UploadFile {
  using Remap = UploadFileRemap;

  /// The id of the bundle record that carries the file's bytes (1, 2, 3, ... in batch order).
  std::int32_t appendId = 0;
  /// The file type (the service's format name).
  std::optional<std::string> type;
  /// Features of the file type to enable.
  std::optional<std::vector<std::string>> features;
  /// The language code; "inherited" stands for the project's source language.
  std::string lang = "inherited";
  std::string group;
  std::string buildType;
  /// Product flavours in one text, separated by blanks.
  std::string productFlavors;
  std::string module;
  std::string library;
  std::string path;
  std::string file;
  std::optional<Remap> remap;

  friend bool operator==(const UploadFile &, const UploadFile &) = default;
  /// The field table (serial name cli.models.UploadFile).
  static const tools::records::RecordDescription<UploadFile> &description();
};

} // namespace cli::models
