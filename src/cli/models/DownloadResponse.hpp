/*
 * Plain value record of a project's download description, with a defaulted comparison and a static
 * accessor for its record description.
 */
#pragma once

#include "cli/models/DownloadFile.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace cli::models {

/// The project's description: its identity, source language and files.
struct DownloadResponse {
  std::string projectId;
  std::string projectUrl;
  std::string projectCdnJson;
  std::string projectCdnJs;
  std::int16_t baseLangId = 0;
  std::string baseLang;
  std::vector<DownloadFile> files;

  // Compares every member in declaration order, including each DownloadFile in files.
  bool operator==(const DownloadResponse &) const = default;
  static const tools::records::RecordDescription<DownloadResponse> &description();
};

} // namespace cli::models
