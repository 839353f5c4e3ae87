#pragma once

#include "cli/models/UploadFileRemap.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli::config {

/// One file rule of the `upload` section: which files to collect and how to describe each of them.
struct UploadInput {
  std::int32_t appendId = 0;
  std::optional<std::string> type;
  std::optional<std::vector<std::string>> features;
  std::vector<std::vector<std::string>> conditions;
  std::string lang = "inherited";
  std::string group;
  std::string buildType;
  std::string productFlavors;
  std::string module;
  std::string library;
  std::string path;
  std::string file = "${autodetectFileWithFallback}";
  std::string pattern;
  std::vector<std::string> excludes;
  std::optional<models::UploadFileRemap> remap;

  friend bool operator==(const UploadInput &, const UploadInput &) = default;
  /// The field table from which the JSON codec, the text form and the hash follow.
  static const tools::records::RecordDescription<UploadInput> &description();
};

} // namespace cli::config
