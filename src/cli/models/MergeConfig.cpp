/*
 * Builds the record description of the tag merge body. None of its 23 keys is marked kRequired,
 * and they are listed in member order.
 */
#include "cli/models/MergeConfig.hpp"

namespace cli::models {

// Built once, as a static local, on the first call.
const tools::records::RecordDescription<MergeConfig> &MergeConfig::description() {
  // keys and files are sets of strings. The three language lists are registered as plain string
  // fields, with nothing here about kNotGiven.
  static const auto description =
      tools::records::RecordDescription<MergeConfig>("MergeConfig", "cli.models.MergeConfig")
          .field("sourceTag", &MergeConfig::sourceTag)
          .field("targetTag", &MergeConfig::targetTag)
          .field("outputTag", &MergeConfig::outputTag)
          .field("mode", &MergeConfig::mode)
          .field("noArrayChecks", &MergeConfig::noArrayChecks)
          .field("differentSources", &MergeConfig::differentSources)
          .field("addKeys", &MergeConfig::addKeys)
          .field("removeKeys", &MergeConfig::removeKeys)
          .field("keys", &MergeConfig::keys)
          .field("files", &MergeConfig::files)
          .field("keySeparator", &MergeConfig::keySeparator)
          .field("removeUnlistedKeys", &MergeConfig::removeUnlistedKeys)
          .field("noKeyPrefix", &MergeConfig::noKeyPrefix)
          .field("updateProject", &MergeConfig::updateProject)
          .field("updateMeta", &MergeConfig::updateMeta)
          .field("updateLanguages", &MergeConfig::updateLanguages)
          .field("addLanguages", &MergeConfig::addLanguages)
          .field("languages", &MergeConfig::languages)
          .field("removeUnlistedLanguages", &MergeConfig::removeUnlistedLanguages)
          .field("removeMissingLanguages", &MergeConfig::removeMissingLanguages)
          .field("publishLanguages", &MergeConfig::publishLanguages)
          .field("unpublishLanguages", &MergeConfig::unpublishLanguages)
          .field("renameKeys", &MergeConfig::renameKeys);
  // Every caller gets a reference to this single instance.
  return description;
}

} // namespace cli::models
