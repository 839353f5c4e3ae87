/*
 * Runs the single ValidationModel's config and key validators over JSON text and compares the one
 * message each returns, where nullopt means accepted. check walks a row table and traces each
 * config so a failing row is named. The tables cover the message format of each kind of failure,
 * the shapes that must pass, which failure wins when several exist, the key file's required keys,
 * and how alternative nodes under one key behave.
 */
#include "cli/config/validation/VObject.hpp"

#include "cli/config/validation/VArray.hpp"
#include "cli/config/validation/VBool.hpp"
#include "cli/config/validation/VString.hpp"
#include "cli/config/validation/ValidationModel.hpp"
#include "cli/tools/JsonSettings.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace v_object_test {

namespace validation = cli::config::validation;
using validation::ValidationModel;

std::optional<std::string> validateConfig(const char *text) {
  // The empty string is the path prefix. The last argument set to true makes a wrong type of the
  // checked node itself report a "[TYPE]" message; with false it stays silent, as the last test
  // shows.
  return ValidationModel::instance().configValidation()->validate("", cli::tools::JSON(text), true);
}

struct Row {
  const char *config;
  std::optional<std::string> expected;
};

void check(const Row *begin, const Row *end) {
  for (const Row *row = begin; row != end; ++row) {
    SCOPED_TRACE(row->config);
    EXPECT_EQ(validateConfig(row->config), row->expected);
  }
}

TEST(VObject, messageOfEveryKindOfFailure) {
  // Only a non-object root gets the "[TYPE]" prefix. Several unknown keys are joined in one
  // "elements" message. Paths use dots and [index], but an object-form files has no index. The
  // deprecate message names the bare key, and its values must match case exactly. "2.0" fails like
  // 2.5 because VInt::parse rejects fractions.
  const Row rows[] = {
      {"[1]", "[TYPE] The element `` is required to be JSON object."},
      {R"({"files": 1, "folder": 2})", "Unexpected elements: `files`, `folder`."},
      {R"({"upload": {"output": "x"}})", "Unexpected element: `upload.output`."},
      {R"({"branch": null})", "The element `branch` is required to be string."},
      {R"({"upload": {"importAsNew": 1}})", "The element `upload.importAsNew` is required to be boolean."},
      {R"({"upload": {"appVersion": 2.5}})", "The element `upload.appVersion` is required to be integer."},
      {R"({"upload": {"appVersion": "2.0"}})", "The element `upload.appVersion` is required to be integer."},
      {R"({"upload": {"appVersion": -1}})", "The value of `upload.appVersion` must be non-negative integer (>= 0)."},
      {R"({"upload": {"deprecate": "File"}})", "The value of `deprecate` must be `file`, `project` or `none`."},
      {R"({"upload": {"deprecate": ""}})", "The value of `deprecate` must be `file`, `project` or `none`."},
      {R"({"upload": {"files": ["a", {"pattern": {}}]}})",
       "The element `upload.files[1].pattern` is required to be string."},
      {R"({"upload": {"files": [{"lang": "de"}]}})", "The element `upload.files[0].pattern` is required but missing."},
      {R"({"upload": {"files": {"lang": "de"}}})", "The element `upload.files.pattern` is required but missing."},
      {R"({"upload": {"files": [{"pattern": "p", "remap": {"nest": "."}}]}})",
       "The element `upload.files[0].remap.type` is required but missing."},
      {R"({"upload": {"files": [{"pattern": "p", "conditions": [[["x"]]]}]}})",
       "The element `upload.files[0].conditions[0][0]` is required to be string."},
      {R"({"upload": {"force": true}})", "Unexpected element: `upload.force`."},
      {R"({"upload": {"files": [{"pattern": "p", "appendId": 1}]}})",
       "Unexpected element: `upload.files[0].appendId`."},
      {R"({"community": {"enabled": true}})", "Unexpected element: `community.enabled`."},
      {R"({"transformations": [1, 2]})", "The element `transformations[1]` is required to be JSON object."},
      {R"({"transformations": {"lang": "x"}})", "The element `transformations.lang` is required to be JSON object."},
      {R"({"transformations": [{"operations": [{}]}]})",
       "The element `transformations[0].operations[0]` is required to be string."},
      {R"({"conversion": {"actions": ["x"]}})", "The element `conversion.actions[0]` is required to be JSON object."},
      {R"({"conversion": {"actions": [{"type": "t"}]}})",
       "The element `conversion.actions[0].output` is required but missing."},
      {R"({"conversion": {"actions": {"output": "o"}}})",
       "The element `conversion.actions.type` is required but missing."},
      {R"({"conversion": {"excludedLangs": "de"}})",
       "The element `conversion.excludedLangs` is required to be JSON array."},
      {R"({"download": {"langExpansions": {"de": {}}}})",
       "The element `download.langExpansions.de` is required to be string, JSON array."},
      {R"({"download": {"files": [{"output": "o", "other": 1, "more": 2}]}})",
       "Unexpected elements: `download.files[0].other`, `download.files[0].more`."},
  };
  check(std::begin(rows), std::end(rows));
}

TEST(VObject, acceptedShapes) {
  // Keys starting with "$" are ignored at every level. branch 5 and writeKey true pass although
  // null fails. Yes-like strings count as booleans, and "+12" and 1e3 pass as integers through
  // VInt::parse.
  const Row rows[] = {
      {"{}", std::nullopt},
      {R"({"$schema": "x", "upload": {"$comment": 1, "files": [{"pattern": "p", "$note": {}}]}})", std::nullopt},
      {R"({"branch": 5, "writeKey": true})", std::nullopt},
      {R"({"upload": {"importAsNew": "Yes", "forceCurrent": "n", "forceSource": true}})", std::nullopt},
      {R"({"upload": {"appVersion": 12}})", std::nullopt},
      {R"({"upload": {"appVersion": "+12"}})", std::nullopt},
      {R"({"upload": {"appVersion": 1e3, "deprecate": "project"}})", std::nullopt},
      {R"({"upload": {"noSourceChanged": true}})", std::nullopt},
      {R"({"upload": {"noSourceChanged": "all"}})", std::nullopt},
      {R"({"upload": {"noSourceChanged": ["en", "es"]}})", std::nullopt},
      {R"({"upload": {"noSourceChanged": {}}})", std::nullopt}, // no alternative describes an object
      {R"({"upload": {"features": "a", "files": [{"pattern": "p", "features": ["x"]}]}})", std::nullopt},
      {R"({"upload": {"files": "one/pattern"}})", std::nullopt},
      {R"({"upload": {"files": {"pattern": "p", "conditions": ["a", ["b", "c"]]}}})", std::nullopt},
      {R"({"transformations": "text"})", std::nullopt},
      {R"({"transformations": {"$skip": "x", "t": {"operations": "a"}}})", std::nullopt},
      {R"({"conversion": {"actions": {"output": "o", "type": "t", "params": {"any": "v"}}}})", std::nullopt},
      {R"({"download": {"files": ["a", {"group": "g"}], "excludedLangs": "de",
          "langExpansions": {"de": "de-AT", "fr": ["fr-CA"], "x": 5}}})",
       std::nullopt},
      {R"({"download": {"files": {"output": "o", "changeExtension": "xml"}}})", std::nullopt},
  };
  check(std::begin(rows), std::end(rows));
}

TEST(VObject, firstFailingKeyInModelOrderWinsAndWildcardsReportTheLast) {
  // The first failing key in model order wins over input order, so branch is reported although
  // upload comes first in the text. Inside upload, importAsNew comes before files. A child's
  // failure comes before the root's unknown key. For array items and free-form keys, the last
  // failing one is reported (files[1], transformations.c).
  const Row rows[] = {
      {R"({"upload": {"importAsNew": 1}, "branch": null})", "The element `branch` is required to be string."},
      {R"({"upload": {"files": [{}], "importAsNew": 1}})",
       "The element `upload.importAsNew` is required to be boolean."},
      {R"({"community": {"x": 1}, "unknown": 2})", "Unexpected element: `community.x`."},
      {R"({"upload": {"files": [{}, {"pattern": 1, "lang": {}}]}})",
       "The element `upload.files[1].lang` is required to be string."},
      {R"({"transformations": {"a": 1, "b": {"name": {}}, "c": 3}})",
       "The element `transformations.c` is required to be JSON object."},
  };
  check(std::begin(rows), std::end(rows));
}

TEST(VObject, keyFileRequiresBothKeys) {
  // The key-file validator requires both keys; "$x" is ignored but any other extra key is
  // rejected.
  const auto &keys = *ValidationModel::instance().keyValidation();
  EXPECT_EQ(keys.validate("", cli::tools::JSON(R"({"writeKey": "w"})"), true),
            "The element `readKey` is required but missing.");
  EXPECT_EQ(keys.validate("", cli::tools::JSON(R"({"writeKey": "w", "readKey": null})"), true),
            "The element `readKey` is required to be string.");
  EXPECT_EQ(keys.validate("", cli::tools::JSON(R"({"writeKey": "w", "readKey": "r", "$x": 1})"), true), std::nullopt);
  EXPECT_EQ(keys.validate("", cli::tools::JSON(R"({"writeKey": "w", "readKey": "r", "x": 1})"), true),
            "Unexpected element: `x`.");
}

TEST(VObject, alternativesAreSilentAboutOtherKinds) {
  const auto object = std::make_shared<validation::VObject>("o", "", "");
  // Two nodes under the same key "k" act as alternatives, one string and one boolean.
  object->string("k", false, std::nullopt, "", "", std::nullopt, {});
  object->boolean("k", std::nullopt, "", "");
  const auto json = [](const char *text) { return cli::tools::JSON(text); };
  // An array matches neither alternative, yet no message is returned, because a kind mismatch in
  // an alternative stays silent.
  EXPECT_EQ(object->validate("", json(R"({"k": []})"), true), std::nullopt);
  EXPECT_EQ(object->validate("", json(R"({"k": "x"})"), true), std::nullopt) << "the string alternative accepts it";
  // The path prefix "p" is joined with the node's own key "o"; passing false instead of true
  // suppresses this type message.
  EXPECT_EQ(object->validate("p", json("[]"), true), "[TYPE] The element `p.o` is required to be JSON object.");
  EXPECT_EQ(object->validate("p", json("[]"), false), std::nullopt);
}

} // namespace v_object_test
