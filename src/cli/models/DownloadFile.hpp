#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli::models {

/// One file of the project in one language, as the service describes it; its content is the bundle record
/// whose id is `appendId`.
struct DownloadFile {
  std::int32_t appendId = 0;
  std::string parlentoFileId;
  std::string parlentoFile;
  bool parlentoSimple = true;
  std::string parlentoBaseFileId;
  std::string parlentoCdnUri;
  std::vector<std::string> types;
  std::string file;
  std::string path;
  std::string library;
  std::string module;
  std::string buildType;
  std::vector<std::string> productFlavors;
  std::vector<std::string> groups;
  std::string language;
  std::string region;
  std::string script;
  std::string langName;
  std::string langNameEn;
  bool langRtl = false;
  std::int16_t langParlentoId = 0;
  std::optional<std::string> langPluralJs;

  bool operator==(const DownloadFile &) const = default;
  static const tools::records::RecordDescription<DownloadFile> &description();
};

} // namespace cli::models
