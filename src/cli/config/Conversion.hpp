#pragma once

#include "cli/config/ConversionOutput.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::config {

/// The `conversion` section: format conversions performed after the download.
struct Conversion {
  std::string folder = ".";
  std::vector<std::string> excludedLangs;
  std::vector<ConversionOutput> actions;

  friend bool operator==(const Conversion &, const Conversion &) = default;
  /// The field table from which the JSON codec, the text form and the hash follow.
  static const tools::records::RecordDescription<Conversion> &description();
};

} // namespace cli::config
