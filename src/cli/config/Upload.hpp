#pragma once

#include "cli/config/UploadInput.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <optional>
#include <string>
#include <vector>

namespace cli::config {

/// The `upload` section: how the upload collects files and what it tells the service about them.
struct Upload {
  bool force = false;
  std::string deprecate;
  bool deprecateMissing = false;
  bool importAsNew = false;
  bool allowDuplicateKeys = true;
  bool skipFailedAutodetection = true;
  bool filterSource = true;
  bool forceCurrent = false;
  bool forceSource = false;
  std::vector<std::string> noSourceChanged;
  std::string appVersion = "0";
  std::string type;
  std::vector<std::string> features;
  std::string folder = ".";
  std::vector<UploadInput> files;
  std::string keySeparator = ".";
  std::vector<std::string> includeKeys;
  std::vector<std::string> excludeKeys;

  friend bool operator==(const Upload &, const Upload &) = default;
  /// The field table from which the JSON codec, the text form and the hash follow.
  static const tools::records::RecordDescription<Upload> &description();
};

} // namespace cli::config
