/*
 * Tests for DownloadValidator, which walks the output rules for one downloaded file and turns each
 * chosen output template into a target path under a base folder. The helpers build a file entry
 * for a language, its variables and rules, and run validateUniqueDestinations with a fresh
 * Collector. The cases cover rule selection by group, conditions and stop, path normalisation, how
 * the Collector keeps a description for every recording and merges targets written to the same
 * place, the visitor walk used while writing, and the exceptions that pass through.
 */
#include "cli/validations/DownloadValidator.hpp"

#include "cli/conditions/ConditionExceptions.hpp"
#include "cli/transforms/TransformExceptions.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::validations {
namespace download_validator_test {

using config::DownloadOutput;
using platform::io::MpFile;
using Variables = std::map<std::string, std::string>;

// Every entry differs only in its language; file, path and types are fixed, so the same template
// gives the same target for every language.
models::DownloadFile file(std::string language) {
  models::DownloadFile result;
  result.language = std::move(language);
  result.file = "strings.xml";
  result.path = "res";
  result.types = {"android"};
  return result;
}

// These names are what the rule templates and conditions below refer to.
Variables variablesOf(const models::DownloadFile &entry) {
  return Variables{{"lang", entry.language}, {"file", entry.file}, {"path", entry.path}};
}

// The arguments are reordered to DownloadOutput's field order: group, conditions, stop, output,
// changeExtension.
DownloadOutput rule(std::string output, bool stop = true, std::vector<std::vector<std::string>> conditions = {},
                    std::string group = "", std::optional<std::string> changeExtension = std::nullopt) {
  return DownloadOutput{std::move(group), std::move(conditions), stop, std::move(output), std::move(changeExtension)};
}

std::vector<std::string> targetsOf(const std::vector<DownloadOutput> &rules, const std::vector<std::string> &groups,
                                   const std::string &language = "de", const std::string &base = "out") {
  // A fresh Collector per call, so only the targets of this one walk are returned.
  DownloadValidator::Collector collector{MpFile(base)};
  const models::DownloadFile entry = file(language);
  return DownloadValidator::validateUniqueDestinations({}, rules, groups, variablesOf(entry), MpFile(base), entry,
                                                       collector);
}

TEST(DownloadValidator, walksRulesByGroupConditionsAndStop) {
  struct Row {
    const char *name;
    std::vector<DownloadOutput> rules;
    std::vector<std::string> groups;
    std::vector<std::string> expected;
  };
  // Each inner vector is one set of condition texts; ${lang} is expanded before the condition is
  // checked.
  const std::vector<std::vector<std::string>> isDe{{"equals:${lang},de"}};
  const std::vector<std::vector<std::string>> isFr{{"equals:${lang},fr"}};
  // A rule whose conditions fail is skipped whatever its stop flag; a blank output with stop ends
  // the walk without a target; a rule with a non-blank group is used only when that group is
  // requested, while a blank or whitespace group always applies.
  const Row rows[] = {
      {"first stopping rule ends the walk", {rule("a/${file}"), rule("b/${file}")}, {}, {"out/a/strings.xml"}},
      {"rule without stop lets later rules write",
       {rule("a/${file}", false), rule("b/${file}")},
       {},
       {"out/a/strings.xml", "out/b/strings.xml"}},
      {"failing conditions do not stop", {rule("a", true, isFr), rule("b", true, isDe)}, {}, {"out/b"}},
      {"blank output stops without a target", {rule("  ", true, isDe), rule("b")}, {}, {}},
      {"blank output without stop", {rule("", false), rule("b")}, {}, {"out/b"}},
      {"groups filter the rules",
       {rule("ios", false, {}, "ios"), rule("web", false, {}, "web"), rule("all", false, {}, " ")},
       {"ios"},
       {"out/ios", "out/all"}},
      {"no groups keep only blank groups", {rule("ios", false, {}, "ios"), rule("all")}, {}, {"out/all"}},
      {"group names are exact", {rule("ios", false, {}, "ios")}, {"IOS"}, {}},
      {"extension of the last segment",
       {rule("rel.2/strings", false, {}, "", "json"), rule("values/strings.xml", false, {}, "", "json"),
        rule("a.xml", false, {}, "", "")},
       {},
       {"out/rel.2/strings.json", "out/values/strings.json", "out/a."}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(targetsOf(row.rules, row.groups), row.expected);
  }
}

TEST(DownloadValidator, keysAreNormalisedPathsUnderTheBaseFolder) {
  // Backslashes become '/', an empty base adds no prefix, and a trailing slash is dropped, giving
  // "./dir".
  EXPECT_EQ(targetsOf({rule("a\\b\\${file}")}, {}, "de", ""), (std::vector<std::string>{"a/b/strings.xml"}));
  EXPECT_EQ(targetsOf({rule("dir/")}, {}, "de", "."), (std::vector<std::string>{"./dir"}));
}

TEST(DownloadValidator, collectorKeepsEveryDescriptionInFirstRecordingOrder) {
  // One collector is shared by both languages so their recordings build up in it.
  DownloadValidator::Collector collector{MpFile(".")};
  const std::vector<DownloadOutput> rules{rule("values/strings.xml", false), rule("${lang}/strings.xml", false),
                                          rule("values/strings.xml")};
  for (const char *language : {"de", "fr"}) {
    const models::DownloadFile entry = file(language);
    DownloadValidator::validateUniqueDestinations({}, rules, {}, variablesOf(entry), MpFile("."), entry, collector);
  }
  // The description lists lang, path, file and type in that order.
  const platform::LineText de("lang=de, path=res, file=strings.xml, type=android");
  const platform::LineText fr("lang=fr, path=res, file=strings.xml, type=android");
  // "values/strings.xml" is written twice per language, by the first rule, which does not stop,
  // and by the third, so it keeps de, de, fr, fr; destinations are listed in the order their key
  // was first recorded.
  EXPECT_EQ(collector.destinations(),
            (std::vector<DownloadValidator::Collector::Destination>{
                {"./values/strings.xml", {de, de, fr, fr}}, {"./de/strings.xml", {de}}, {"./fr/strings.xml", {fr}}}));
}

// A written target is known by where its write went: that holds whenever the write did, whatever looking its folder
// up when it was recorded gave. Targets never written keep the key found when recorded.
TEST(DownloadValidator, collectorTakesTargetsWrittenAtOnePlaceForOneFile) {
  // Records a, b and c are written to places that are given below; d never is.
  DownloadValidator::Collector collector{MpFile(".")};
  const std::pair<const char *, platform::LineText> records[] = {
      {"./a/x.json", "first"},  {"./b/x.json", "second"}, {"./a/x.json", "third"},
      {"./c/x.json", "fourth"}, {"./d/x.json", "fifth"},  {"./d/x.json", "sixth"},
  };
  for (const auto &[target, description] : records) {
    collector.record(target, description);
  }
  collector.placedAt("./a/x.json", "1:2/x.json");
  collector.placedAt("./b/x.json", "1:2/x.json");
  collector.placedAt("./c/x.json", "1:3/x.json");
  // a and b went to the same place, so their descriptions merge under a, the key recorded first,
  // in recording order; c is alone at its place, and d keeps its own key.
  EXPECT_EQ(collector.destinations(),
            (std::vector<DownloadValidator::Collector::Destination>{{"./a/x.json", {"first", "second", "third"}},
                                                                    {"./c/x.json", {"fourth"}},
                                                                    {"./d/x.json", {"fifth", "sixth"}}}));
}

TEST(DownloadValidator, writerWalkReportsSkippedRulesWithTheirOwnTransformer) {
  std::vector<std::string> events;
  DownloadValidator::RuleVisitor visitor;
  // onSkipped receives the transformer of the skipped rule, which can still expand that rule's
  // output.
  visitor.onSkipped = [&](transforms::Transformer &transformer, const DownloadOutput &skipped) {
    events.push_back("skip " + transformer.process(skipped.output));
  };
  visitor.onTarget = [&](const MpFile &target) { events.push_back("write " + target.path()); };
  const std::vector<DownloadOutput> rules{rule("fr/${file}", true, {{"equals:${lang},fr"}}), rule("de/${file}"),
                                          rule("never/${file}", true, {{"equals:${lang},fr"}})};
  const models::DownloadFile entry = file("de");
  DownloadValidator::walkOutputRules({}, rules, {}, variablesOf(entry), MpFile("out"), visitor);
  // The fr rule fails its conditions and is reported as skipped, the de rule writes and stops the
  // walk, so the third rule is never seen.
  EXPECT_EQ(events, (std::vector<std::string>{"skip fr/strings.xml", "write out/de/strings.xml"}));
}

TEST(DownloadValidator, passesOnTemplateAndConditionFailures) {
  // An unknown variable in a template and an unknown condition operation both reach the caller as
  // their own exception types.
  EXPECT_THROW(targetsOf({rule("${unknown}/x")}, {}), transforms::TransformUnknownVariableException);
  EXPECT_THROW(targetsOf({rule("x", true, {{"nosuch:a"}})}, {}), conditions::ConditionUnknownOperationException);
}

} // namespace download_validator_test
} // namespace cli::validations
