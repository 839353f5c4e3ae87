/*
 * Checks how MergeConfig is encoded, decoded, compared and printed. A table of configs is written
 * with the default settings, where only fields that differ from their defaults appear, in record
 * order. Each expected text is then decoded back to an equal config. Further tests pin the values
 * an empty object decodes to and the null and type errors that the prepared setting still raises.
 * They also check that the key and file sets compare and hash alike whatever their insertion order
 * or duplicates.
 */
#include "cli/models/MergeConfig.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace cli::models {
namespace merge_config_test {

namespace records = tools::records;

TEST(MergeConfig, encodesOnlyWhatDiffersFromTheDefaults) {
  MergeConfig tags;
  tags.sourceTag = "a";
  tags.targetTag = "b";
  tags.outputTag = "c";
  MergeConfig given = tags;
  given.mode = "update";
  given.keySeparator = "/";
  // An empty languages text differs from the "__NULL__" default pinned in the next test, so it is
  // written rather than dropped.
  given.languages = "";
  given.renameKeys = true;
  given.files.insert("p/f.json");
  given.keys.insert("k2");
  given.keys.insert("k1");
  // Inserting k2 twice keeps one copy, and the expected text lists k2 before k1, so the set keeps
  // first-insertion order when written.
  given.keys.insert("k2");
  // Every value set here equals its default, so the expected text holds only the two non-empty
  // tags. The empty outputTag is dropped as well.
  MergeConfig unchanged = tags;
  unchanged.mode = "missing";
  unchanged.keySeparator = ".";
  unchanged.publishLanguages = MergeConfig::kNotGiven;
  unchanged.outputTag = "";
  MergeConfig allFlags;
  allFlags.noArrayChecks = allFlags.differentSources = allFlags.addKeys = allFlags.removeKeys = true;
  allFlags.removeUnlistedKeys = allFlags.noKeyPrefix = allFlags.updateProject = allFlags.updateMeta = true;
  allFlags.updateLanguages = allFlags.addLanguages = allFlags.removeUnlistedLanguages = true;
  allFlags.removeMissingLanguages = allFlags.renameKeys = true;
  struct Row {
    const char *name;
    MergeConfig config;
    const char *json;
  } rows[] = {
      {"defaults", MergeConfig{}, "{}"},
      {"three tags", tags, R"({"sourceTag":"a","targetTag":"b","outputTag":"c"})"},
      {"options", given,
       R"({"sourceTag":"a","targetTag":"b","outputTag":"c","mode":"update","keys":["k2","k1"],)"
       R"("files":["p/f.json"],"keySeparator":"/","languages":"","renameKeys":true})"},
      {"default values given", unchanged, R"({"sourceTag":"a","targetTag":"b"})"},
      {"flags in record order", allFlags,
       R"({"noArrayChecks":true,"differentSources":true,"addKeys":true,"removeKeys":true,)"
       R"("removeUnlistedKeys":true,"noKeyPrefix":true,"updateProject":true,"updateMeta":true,)"
       R"("updateLanguages":true,"addLanguages":true,"removeUnlistedLanguages":true,)"
       R"("removeMissingLanguages":true,"renameKeys":true})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(records::toJson(row.config, tools::defaultJson()), row.json);
    EXPECT_EQ(records::fromJson<MergeConfig>(row.json, tools::defaultJson()), row.config);
  }
}

// Text fields with no value in the input decode to the "__NULL__" sentinel, not to an empty
// string. That is what lets an explicitly empty languages value be told apart and written.
TEST(MergeConfig, decodesAnEmptyObjectToDefaultsAndRefusesNull) {
  MergeConfig decoded = records::fromJson<MergeConfig>("{}", tools::preparedJson());
  EXPECT_EQ(decoded.mode, "missing");
  EXPECT_EQ(decoded.keySeparator, ".");
  EXPECT_EQ(decoded.languages, "__NULL__");
  EXPECT_EQ(decoded.publishLanguages, "__NULL__");
  EXPECT_EQ(decoded.unpublishLanguages, "__NULL__");
  EXPECT_TRUE(decoded.keys.empty());
  EXPECT_FALSE(decoded.renameKeys);
  // Even the prepared setting refuses null for non-nullable fields and list elements, and refuses
  // a plain string where a list is expected.
  for (const char *text : {R"({"mode":null})", R"({"keys":[null]})", R"({"keys":"a"})", R"({"addKeys":null})"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(records::fromJson<MergeConfig>(text, tools::preparedJson()), tools::json::JsonException);
  }
}

TEST(MergeConfig, comparesSetsWhateverTheirOrderAndHasATextForm) {
  MergeConfig left;
  left.keys = {"a", "b"};
  MergeConfig right;
  right.keys = {"b", "a", "b"};
  EXPECT_EQ(left, right);
  // Equal configs must hash alike, so set order and duplicates must not affect the hash either.
  EXPECT_EQ(records::hashCode(left), records::hashCode(right));
  right.keys.insert("c");
  EXPECT_NE(left, right);
  // The text form opens with the three tags and mode in declaration order. Twelve characters for
  // the class name and 12 for each of the four fields make exactly 60, ending at mode=missing.
  EXPECT_EQ(records::toString(left).substr(0, 60), "MergeConfig(sourceTag=, targetTag=, outputTag=, mode=missing");
  EXPECT_NE(records::toString(left).find("keys=[a, b], files=[], keySeparator=."), std::string::npos);
  // With defaults, the empty tags are written as "" rather than left out.
  EXPECT_EQ(records::toJson(left, tools::jsonWithDefaults()).substr(0, 40),
            R"({"sourceTag":"","targetTag":"","outputTa)");
}

} // namespace merge_config_test
} // namespace cli::models
