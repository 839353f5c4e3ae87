/*
 * Checks that a MergeBranches request round-trips through JSON. Under the default settings only
 * fields that differ from their defaults are written, and decoding each expected text gives back
 * the same request. One table drives both directions. After it, the with-defaults setting is
 * checked to spell out every field in declaration order, and the prepared setting is checked to
 * refuse an object that has no branch2.
 */
#include "cli/models/MergeBranches.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace cli::models {
namespace merge_branches_test {

namespace records = tools::records;

TEST(MergeBranches, writesOnlyFieldsThatDifferFromTheirDefaults) {
  MergeBranches base;
  base.branch1 = "dev";
  base.branch2 = "main";
  MergeBranches reference = base;
  // forceConflicts defaults to true, as the with-defaults text below shows, so setting it to false
  // is what makes it appear.
  reference.forceConflicts = false;
  MergeBranches bidi = base;
  bidi.timeBasedConflicts = bidi.timeBasedBidirectional = true;
  MergeBranches source = base;
  source.resolveConflicts = "source";
  MergeBranches lists = base;
  // An empty list differs from the null default, so it is written as [] rather than left out, and
  // the empty string inside phrases is kept as its own element.
  lists.langs = std::vector<std::string>{};
  lists.phrases = std::vector<std::string>{"a", "", "b"};
  lists.createPhrases = false;
  struct Row {
    const char *name;
    MergeBranches request;
    const char *json;
  } rows[] = {
      {"defaults", base, R"({"branch1":"dev","branch2":"main"})"},
      {"reference", reference, R"({"branch1":"dev","branch2":"main","forceConflicts":false})"},
      {"time-bidi", bidi,
       R"({"branch1":"dev","branch2":"main","timeBasedConflicts":true,"timeBasedBidirectional":true})"},
      {"source", source, R"({"branch1":"dev","branch2":"main","resolveConflicts":"source"})"},
      {"lists", lists, R"({"branch1":"dev","branch2":"main","createPhrases":false,"langs":[],"phrases":["a","","b"]})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(records::toJson(row.request, tools::defaultJson()), row.json);
    EXPECT_EQ(records::fromJson<MergeBranches>(row.json, tools::defaultJson()), row.request);
  }
  EXPECT_EQ(records::toJson(base, tools::jsonWithDefaults()),
            R"({"branch1":"dev","branch2":"main","resolveConflicts":"skip","conflictsOnly":false,)"
            R"("forceConflicts":true,"timeBasedConflicts":false,"timeBasedBidirectional":false,"skipExisting":false,)"
            R"("createFiles":true,"createPhrases":true,"createLangs":true,"deprecateMissing":false,)"
            R"("dontReportConflicts":false,"langs":null,"phrases":null})");
  // Only branch2 is absent here, and that alone makes decoding fail even under the lenient
  // prepared setting.
  EXPECT_THROW(records::fromJson<MergeBranches>(R"({"branch1":"dev"})", tools::preparedJson()),
               tools::json::JsonException);
}

} // namespace merge_branches_test
} // namespace cli::models
