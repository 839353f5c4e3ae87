#pragma once

#include "cli/models/UploadFile.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli::models {

/// The body of an upload: the keys, the import options of the configuration's upload section, the batch's file
/// entries and the loaded configuration (keys left out) as JSON text. Its JSON text is record 0 of the upload
/// bundle.
struct UploadRequest {
  std::string readKey;
  std::string writeKey;
  /// The branch the batch goes to; null for none.
  std::optional<std::string> branch;
  bool deprecateMissing = false;
  /// "file", "project" or empty for no deprecation scope.
  std::string deprecate;
  bool importAsNew = false;
  bool allowDuplicateKeys = true;
  std::int32_t appVersion = 0;
  bool filterSource = true;
  bool forceCurrent = false;
  bool forceSource = false;
  /// Languages (or "all") whose translations are not marked as having a changed source; null for none.
  std::optional<std::vector<std::string>> noSourceChangedLangs;
  std::vector<UploadFile> files;
  std::string keySeparator;
  std::vector<std::string> includeKeys;
  std::vector<std::string> excludeKeys;
  /// The loaded configuration as JSON text, without its read and write keys.
  std::optional<std::string> config;

  friend bool operator==(const UploadRequest &, const UploadRequest &) = default;
  /// The field table (serial name cli.models.UploadRequest).
  static const tools::records::RecordDescription<UploadRequest> &description();
};

} // namespace cli::models
