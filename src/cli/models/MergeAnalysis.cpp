/*
 * Builds the record descriptions for the branch analysis reply and its two entry types. Each is a
 * static local, built on the first call and returned by reference afterwards. ConflictKey and
 * FailureKey mark every key as required, in member order. MergeAnalysis requires every key except
 * the two entry lists, so a reply can carry its counters and created items without listing
 * conflicts or failures one by one.
 */
#include "cli/models/MergeAnalysis.hpp"

namespace cli::models {

using tools::records::kRequired;
using tools::records::RecordDescription;

// A conflict entry names the translation on both sides: the two ids and the value in each branch,
// plus file, language id and key.
const RecordDescription<MergeAnalysis::ConflictKey> &MergeAnalysis::ConflictKey::description() {
  static const auto description = RecordDescription<ConflictKey>("ConflictKey", "cli.models.MergeAnalysis.ConflictKey")
                                      .field("sourceId", &ConflictKey::sourceId, kRequired)
                                      .field("targetId", &ConflictKey::targetId, kRequired)
                                      .field("file", &ConflictKey::file, kRequired)
                                      .field("sourceValue", &ConflictKey::sourceValue, kRequired)
                                      .field("targetValue", &ConflictKey::targetValue, kRequired)
                                      .field("langId", &ConflictKey::langId, kRequired)
                                      .field("key", &ConflictKey::key, kRequired);
  // The same instance is returned on every call.
  return description;
}

// Same shape as ConflictKey, but with reason and base in place of the two values; base is required
// even though the struct defaults it to false.
const RecordDescription<MergeAnalysis::FailureKey> &MergeAnalysis::FailureKey::description() {
  static const auto description = RecordDescription<FailureKey>("FailureKey", "cli.models.MergeAnalysis.FailureKey")
                                      .field("sourceId", &FailureKey::sourceId, kRequired)
                                      .field("targetId", &FailureKey::targetId, kRequired)
                                      .field("file", &FailureKey::file, kRequired)
                                      .field("langId", &FailureKey::langId, kRequired)
                                      .field("key", &FailureKey::key, kRequired)
                                      .field("reason", &FailureKey::reason, kRequired)
                                      .field("base", &FailureKey::base, kRequired);
  return description;
}

const RecordDescription<MergeAnalysis> &MergeAnalysis::description() {
  // Only conflictingTranslations and failedTranslations lack kRequired. The eight Counts maps,
  // deprecatedMissingCount, both created sets and langNames must all be present.
  static const auto description =
      RecordDescription<MergeAnalysis>("MergeAnalysis", "cli.models.MergeAnalysis")
          .field("sourceProjectId", &MergeAnalysis::sourceProjectId, kRequired)
          .field("targetProjectId", &MergeAnalysis::targetProjectId, kRequired)
          .field("sourceProjectLang", &MergeAnalysis::sourceProjectLang, kRequired)
          .field("targetProjectLang", &MergeAnalysis::targetProjectLang, kRequired)
          .field("conflictingTranslations", &MergeAnalysis::conflictingTranslations)
          .field("failedTranslations", &MergeAnalysis::failedTranslations)
          .field("missingPhrasesCount", &MergeAnalysis::missingPhrasesCount, kRequired)
          .field("missingTranslationsCount", &MergeAnalysis::missingTranslationsCount, kRequired)
          .field("transferTranslationsCount", &MergeAnalysis::transferTranslationsCount, kRequired)
          .field("conflictingTranslationsCount", &MergeAnalysis::conflictingTranslationsCount, kRequired)
          .field("resolvedFromSourceCount", &MergeAnalysis::resolvedFromSourceCount, kRequired)
          .field("resolvedFromTargetCount", &MergeAnalysis::resolvedFromTargetCount, kRequired)
          .field("failedTranslationsCount", &MergeAnalysis::failedTranslationsCount, kRequired)
          .field("equalTranslationsCount", &MergeAnalysis::equalTranslationsCount, kRequired)
          .field("deprecatedMissingCount", &MergeAnalysis::deprecatedMissingCount, kRequired)
          .field("createdFiles", &MergeAnalysis::createdFiles, kRequired)
          .field("createdLangs", &MergeAnalysis::createdLangs, kRequired)
          .field("langNames", &MergeAnalysis::langNames, kRequired);
  // Every caller shares this one static instance, which lives until the program exits.
  return description;
}

} // namespace cli::models
