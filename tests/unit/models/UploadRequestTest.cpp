/*
 * Checks UploadRequest encoding and decoding under the default setting. Members such as readKey,
 * appVersion, files and the key lists are written even at their default values. Optional members
 * appear in their declared place only when they differ from their defaults, and each row checks
 * that no null is written. Each text must decode back to an equal request, and a missing-field
 * error names every absent required member in one message.
 */
#include "cli/models/UploadRequest.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace cli::models {
namespace upload_request_test {

using tools::records::fromJson;
using tools::records::toJson;

// Fills only the members the expected texts need; everything else stays at its default.
UploadRequest minimalRequest() {
  UploadRequest request;
  request.readKey = "r";
  request.writeKey = "w";
  request.appVersion = 3;
  request.keySeparator = ".";
  return request;
}

TEST(UploadRequest, alwaysWritesTheRequiredMembersAndNothingElseAtTheDefaults) {
  EXPECT_EQ(toJson(minimalRequest(), tools::defaultJson()),
            R"({"readKey":"r","writeKey":"w","deprecateMissing":false,"importAsNew":false,"appVersion":3,)"
            R"("files":[],"keySeparator":".","includeKeys":[],"excludeKeys":[]})");
}

TEST(UploadRequest, optionalMembersAppearInTheirPlaceWhenTheyDifferFromTheDefaults) {
  struct Row {
    const char *name;
    void (*change)(UploadRequest &);
    const char *json;
  };
  const Row rows[] = {
      {"empty branch is written", [](UploadRequest &r) { r.branch = ""; },
       R"({"readKey":"r","writeKey":"w","branch":"","deprecateMissing":false,"importAsNew":false,"appVersion":3,)"
       R"("files":[],"keySeparator":".","includeKeys":[],"excludeKeys":[]})"},
      {"deprecate scope", [](UploadRequest &r) { r.deprecate = "file"; },
       R"({"readKey":"r","writeKey":"w","deprecateMissing":false,"deprecate":"file","importAsNew":false,)"
       R"("appVersion":3,"files":[],"keySeparator":".","includeKeys":[],"excludeKeys":[]})"},
      {"flags against their defaults",
       [](UploadRequest &r) {
         // Writing false is what makes allowDuplicateKeys and filterSource appear, while
         // forceCurrent and forceSource appear when set to true. Each one lands in its declared
         // place among the always-written members.
         r.allowDuplicateKeys = false;
         r.filterSource = false;
         r.forceCurrent = true;
         r.forceSource = true;
       },
       R"({"readKey":"r","writeKey":"w","deprecateMissing":false,"importAsNew":false,"allowDuplicateKeys":false,)"
       R"("appVersion":3,"filterSource":false,"forceCurrent":true,"forceSource":true,"files":[],)"
       R"("keySeparator":".","includeKeys":[],"excludeKeys":[]})"},
      {"empty no-source-changed list is written", [](UploadRequest &r) { r.noSourceChangedLangs.emplace(); },
       R"({"readKey":"r","writeKey":"w","deprecateMissing":false,"importAsNew":false,"appVersion":3,)"
       R"("noSourceChangedLangs":[],"files":[],"keySeparator":".","includeKeys":[],"excludeKeys":[]})"},
      {"files and configuration text",
       [](UploadRequest &r) {
         UploadFile first;
         first.appendId = 1;
         first.type = "json";
         r.files = {first, UploadFile{}};
         // config is a string that holds JSON text, so it is written escaped, not as a nested
         // object. The default UploadFile is written as {}.
         r.config = R"({"a":"b"})";
       },
       R"({"readKey":"r","writeKey":"w","deprecateMissing":false,"importAsNew":false,"appVersion":3,)"
       R"("files":[{"appendId":1,"type":"json"},{}],"keySeparator":".","includeKeys":[],"excludeKeys":[],)"
       R"("config":"{\"a\":\"b\"}"})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    UploadRequest request = minimalRequest();
    row.change(request);
    const std::string json = toJson(request, tools::defaultJson());
    EXPECT_EQ(json, row.json);
    // No row may write null anywhere, including for unset optional members.
    EXPECT_EQ(json.find("null"), std::string::npos);
    EXPECT_EQ(fromJson<UploadRequest>(json, tools::defaultJson()), request);
  }
}

TEST(UploadRequest, missingRequiredKeysAreNamedTogetherInDeclarationOrder) {
  try {
    fromJson<UploadRequest>(R"({"readKey":"r","writeKey":"w","deprecateMissing":false,"importAsNew":false,)"
                            R"("keySeparator":".","includeKeys":[],"excludeKeys":[]})",
                            tools::defaultJson());
    FAIL() << "expected a missing-field error";
  } catch (const tools::json::JsonException &error) {
    // Both absent members, appVersion and files, are listed together in declaration order.
    EXPECT_STREQ(error.what(), "Fields [appVersion, files] are required for type with serial name "
                               "'cli.models.UploadRequest', but they were missing.");
  }
}

} // namespace upload_request_test
} // namespace cli::models
