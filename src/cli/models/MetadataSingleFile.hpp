#pragma once

#include "cli/tools/records/OrderedMap.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::models {

/// One file of the project in the JSON metadata file, with its content-delivery address per language key.
struct MetadataSingleFile {
  std::string cdnHash;
  std::string file;
  std::string path;
  std::optional<std::string> library;
  std::optional<std::string> module;
  std::optional<std::string> buildType;
  std::optional<std::vector<std::string>> productFlavors;
  tools::records::OrderedMap<std::string> cdnFiles;

  bool operator==(const MetadataSingleFile &) const = default;
  static const tools::records::RecordDescription<MetadataSingleFile> &description();
};

} // namespace cli::models
