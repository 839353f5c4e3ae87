#pragma once

#include "cli/tools/records/IntKeyMap.hpp"
#include "cli/tools/records/OrderedSet.hpp"
#include "cli/tools/records/RecordDescription.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace cli::models {

/// Reply of the branch analysis, conflicts and failures operations: the two projects, the conflicting and
/// failed translations one by one, counters per language id, and what a merge would create. Values may hold the
/// service's markers "$#NULL#$", "$#NO#$" and "$#CL#$", kept as sent.
struct MergeAnalysis {
  /// Counts per language id; 64-bit, as a project's translations may number more than 32 bits hold.
  using Counts = tools::records::IntKeyMap<std::int64_t>;

  /// A translation that differs between the source and the target branch.
  struct ConflictKey {
    std::string sourceId;
    std::string targetId;
    std::string file;
    std::string sourceValue;
    std::string targetValue;
    std::int32_t langId = 0;
    std::string key;

    bool operator==(const ConflictKey &) const = default;
    static const tools::records::RecordDescription<ConflictKey> &description();
  };

  /// A translation that could not be merged; when `base` is set, its target lies in the target project's
  /// language `targetProjectLang`.
  struct FailureKey {
    std::string sourceId;
    std::string targetId;
    std::string file;
    std::int32_t langId = 0;
    std::string key;
    std::string reason;
    bool base = false;

    bool operator==(const FailureKey &) const = default;
    static const tools::records::RecordDescription<FailureKey> &description();
  };

  std::string sourceProjectId;
  std::string targetProjectId;
  std::int32_t sourceProjectLang = 0;
  std::int32_t targetProjectLang = 0;
  std::vector<ConflictKey> conflictingTranslations;
  std::vector<FailureKey> failedTranslations;
  Counts missingPhrasesCount;
  Counts missingTranslationsCount;
  Counts transferTranslationsCount;
  Counts conflictingTranslationsCount;
  Counts resolvedFromSourceCount;
  Counts resolvedFromTargetCount;
  Counts failedTranslationsCount;
  Counts equalTranslationsCount;
  std::int64_t deprecatedMissingCount = 0;
  tools::records::OrderedSet<std::string> createdFiles;
  tools::records::OrderedSet<std::int32_t> createdLangs;
  tools::records::IntKeyMap<std::string> langNames;

  bool operator==(const MergeAnalysis &) const = default;
  static const tools::records::RecordDescription<MergeAnalysis> &description();
};

} // namespace cli::models
