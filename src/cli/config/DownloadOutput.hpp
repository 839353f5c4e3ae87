#pragma once

#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::config {

/// One output rule of the `download` section; the first matching rule with `stop` ends the walk for a file.
struct DownloadOutput {
  std::string group;
  std::vector<std::vector<std::string>> conditions;
  bool stop = true;
  std::string output;
  std::optional<std::string> changeExtension;

  friend bool operator==(const DownloadOutput &, const DownloadOutput &) = default;
  /// The field table from which the JSON codec, the text form and the hash follow.
  static const tools::records::RecordDescription<DownloadOutput> &description();
};

} // namespace cli::config
