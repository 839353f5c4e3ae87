#pragma once

#include "cli/tools/records/OrderedSet.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <string>

namespace cli::models {

/// Body of the tag merge: merges `sourceTag` into `targetTag` as `outputTag`. Every field is optional; the
/// language lists hold kNotGiven when the user gave none, so that they are left out of the body.
struct MergeConfig {
  /// Marks a language list that was not given.
  static constexpr const char *kNotGiven = "__NULL__";

  std::string sourceTag;
  std::string targetTag;
  std::string outputTag;
  std::string mode = "missing";
  bool noArrayChecks = false;
  bool differentSources = false;
  bool addKeys = false;
  bool removeKeys = false;
  tools::records::OrderedSet<std::string> keys;
  tools::records::OrderedSet<std::string> files;
  std::string keySeparator = ".";
  bool removeUnlistedKeys = false;
  bool noKeyPrefix = false;
  bool updateProject = false;
  bool updateMeta = false;
  bool updateLanguages = false;
  bool addLanguages = false;
  std::string languages = kNotGiven;
  bool removeUnlistedLanguages = false;
  bool removeMissingLanguages = false;
  std::string publishLanguages = kNotGiven;
  std::string unpublishLanguages = kNotGiven;
  bool renameKeys = false;

  bool operator==(const MergeConfig &) const = default;
  static const tools::records::RecordDescription<MergeConfig> &description();
};

} // namespace cli::models
