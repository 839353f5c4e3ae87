#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>

namespace cli::models {

/// One language of the project as the metadata files list it.
struct MetadataLang {
  std::string language;
  std::optional<std::string> region;
  std::optional<std::string> script;
  bool isRtl = false;
  std::string name;
  std::string localizedName;
  std::optional<std::string> aliasOf;
  std::optional<std::string> expansionOf;

  bool operator==(const MetadataLang &) const = default;
  static const tools::records::RecordDescription<MetadataLang> &description();
};

} // namespace cli::models
