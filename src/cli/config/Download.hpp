#pragma once

#include "cli/config/DownloadOutput.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::config {

/// The `download` section: where and how the translated files are written.
struct Download {
  std::string folder = ".";
  std::string metadataVersion = "1";
  std::string metadataFileJson;
  std::string metadataFileJs;
  std::string metadataFileTs;
  bool includeSourceLang = false;
  tools::records::OrderedMap<std::string> langAliases;
  tools::records::OrderedMap<std::vector<std::string>> langExpansions;
  std::vector<std::string> excludedLangs;
  std::vector<DownloadOutput> files;

  friend bool operator==(const Download &, const Download &) = default;
  /// The field table from which the JSON codec, the text form and the hash follow.
  static const tools::records::RecordDescription<Download> &description();
};

} // namespace cli::config
