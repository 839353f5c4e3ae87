/*
 * Tests MergeAnalysis, the reply about merging a source project into a target. It holds counters
 * keyed by language id, sets of created files and languages, language names, and optional lists of
 * conflicting and failed items. Counters and sets keep reply order when read but compare without
 * order, so equality and hash ignore it, and sets drop duplicates. Decoding refuses missing keys,
 * counter keys that are not plain integers, nulls and incomplete items.
 */
#include "cli/models/MergeAnalysis.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>
#include <string>

namespace cli::models {
namespace merge_analysis_test {

namespace records = tools::records;

// All eight counter maps are required; conflictingTranslationsCount carries two entries, one with
// the negative key -1, which the tests read and replace.
const std::string kCounters = R"("missingPhrasesCount":{},"missingTranslationsCount":{},)"
                              R"("transferTranslationsCount":{},"conflictingTranslationsCount":{"12":3,"-1":0},)"
                              R"("resolvedFromSourceCount":{},"resolvedFromTargetCount":{},)"
                              R"("failedTranslationsCount":{},"equalTranslationsCount":{},)";

// lists goes in before the counters, so passing "" gives a reply without optional lists.
// createdFiles and createdLangs each carry a duplicate, and an unknown key is added at the end.
std::string analysis(const std::string &lists) {
  return R"({"sourceProjectId":"s","targetProjectId":"t","sourceProjectLang":1,"targetProjectLang":2,)" + lists +
         kCounters +
         R"("deprecatedMissingCount":0,"createdFiles":["b.json","a.json","b.json"],"createdLangs":[7,7,5],)"
         R"("langNames":{"12":"German","7":"Czech"},"unknown":{"x":1}})";
}

TEST(MergeAnalysis, decodesCountersSetsAndItemsInReplyOrder) {
  const MergeAnalysis decoded = records::fromJson<MergeAnalysis>(
      analysis(R"("conflictingTranslations":[{"sourceId":"a","targetId":"b","file":"f","sourceValue":"$#NULL#$",)"
               R"("targetValue":"v","langId":12,"key":"k","more":0}],)"
               R"("failedTranslations":[{"sourceId":"a","targetId":"b","file":"f","langId":7,"key":"k",)"
               R"("reason":"r","base":true}],)"),
      tools::preparedJson());
  // Counter entries keep reply order, and -1 is a valid key.
  EXPECT_EQ(decoded.conflictingTranslationsCount.entries(),
            (std::vector<std::pair<std::int32_t, std::int64_t>>{{12, 3}, {-1, 0}}));
  // Duplicates are dropped and first-seen order is kept: ["b.json","a.json","b.json"] becomes
  // b.json, a.json, and [7,7,5] becomes 7, 5.
  EXPECT_EQ(decoded.createdFiles.elements(), (std::vector<std::string>{"b.json", "a.json"}));
  EXPECT_EQ(decoded.createdLangs.elements(), (std::vector<std::int32_t>{7, 5}));
  ASSERT_EQ(decoded.conflictingTranslations.size(), 1U);
  // sourceValue is stored as the literal text sent, and the unknown item key "more" is skipped.
  EXPECT_EQ(decoded.conflictingTranslations[0].sourceValue, "$#NULL#$");
  EXPECT_EQ(records::toString(decoded.conflictingTranslations[0]),
            "ConflictKey(sourceId=a, targetId=b, file=f, sourceValue=$#NULL#$, targetValue=v, langId=12, key=k)");
  EXPECT_EQ(records::toString(decoded.failedTranslations[0]),
            "FailureKey(sourceId=a, targetId=b, file=f, langId=7, key=k, reason=r, base=true)");
  // Maps print as {key=value, ...} in reply order.
  EXPECT_NE(records::toString(decoded).find("conflictingTranslationsCount={12=3, -1=0}"), std::string::npos);

  // Lists are optional; the same entries in another order are equal, with equal hashes.
  const MergeAnalysis reordered = records::fromJson<MergeAnalysis>(
      R"({"sourceProjectId":"s","targetProjectId":"t","sourceProjectLang":1,"targetProjectLang":2,)"
      R"("missingPhrasesCount":{},"missingTranslationsCount":{},"transferTranslationsCount":{},)"
      R"("conflictingTranslationsCount":{"-1":0,"12":3},"resolvedFromSourceCount":{},"resolvedFromTargetCount":{},)"
      R"("failedTranslationsCount":{},"equalTranslationsCount":{},"deprecatedMissingCount":0,)"
      R"("createdFiles":["a.json","b.json"],"createdLangs":[5,7],"langNames":{"7":"Czech","12":"German"}})",
      tools::preparedJson());
  EXPECT_TRUE(reordered.conflictingTranslations.empty());
  MergeAnalysis withoutItems = decoded;
  withoutItems.conflictingTranslations.clear();
  withoutItems.failedTranslations.clear();
  // reordered holds the same entries in another order and no lists, and still compares equal with
  // an equal hash.
  EXPECT_EQ(withoutItems, reordered);
  EXPECT_EQ(records::hashCode(withoutItems), records::hashCode(reordered));
  EXPECT_EQ(records::fromJson<MergeAnalysis>(records::toJson(decoded, tools::defaultJson()), tools::defaultJson()),
            decoded);
}

TEST(MergeAnalysis, refusesMissingKeysBadLanguageIdsAndNulls) {
  try {
    records::fromJson<MergeAnalysis>(R"({"sourceProjectId":"s"})", tools::preparedJson());
    ADD_FAILURE() << "decoded";
  } catch (const tools::json::JsonException &error) {
    const std::string message = error.what();
    // The message names the type and includes langNames, one of the keys left out.
    EXPECT_NE(message.find("cli.models.MergeAnalysis"), std::string::npos) << message;
    EXPECT_NE(message.find("langNames"), std::string::npos) << message;
  }
  const auto withCount = [](const std::string &member) {
    std::string text = analysis("");
    // 6 is the length of the member "12":3, which withCount swaps for the given text.
    return text.replace(text.find(R"("12":3)"), 6, member);
  };
  EXPECT_NO_THROW(records::fromJson<MergeAnalysis>(withCount(R"("13":4)"), tools::preparedJson()));
  // These replies are refused: a non-numeric key, a key beyond the int32_t range of entries(), a
  // null count, a leading space or plus sign, a conflict item missing keys, and a null list. Lists
  // may be absent, but not null.
  const std::string broken[] = {
      withCount(R"("de":3)"),
      withCount(R"("99999999999":3)"),
      withCount(R"("12":null)"),
      withCount(R"(" 12":3)"),
      withCount(R"("+12":3)"),
      analysis(R"("conflictingTranslations":[{"sourceId":"a"}],)"),
      analysis(R"("conflictingTranslations":null,)"),
  };
  for (const std::string &text : broken) {
    SCOPED_TRACE(text);
    EXPECT_THROW(records::fromJson<MergeAnalysis>(text, tools::preparedJson()), tools::json::JsonException);
  }
}

} // namespace merge_analysis_test
} // namespace cli::models
