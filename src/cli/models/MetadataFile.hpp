#pragma once

#include "cli/models/MetadataLang.hpp"
#include "cli/models/MetadataSingleFile.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <string>
#include <vector>

namespace cli::models {

/// The JSON metadata document: the project's address, source language, languages and files.
struct MetadataFile {
  std::string projectUrl;
  std::string baseLocale;
  std::vector<MetadataLang> languages;
  std::vector<MetadataSingleFile> files;

  bool operator==(const MetadataFile &) const = default;
  static const tools::records::RecordDescription<MetadataFile> &description();
};

} // namespace cli::models
