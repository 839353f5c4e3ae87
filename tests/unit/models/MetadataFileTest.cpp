/*
 * Checks the JSON text of MetadataLang and of a whole MetadataFile document. Optional language
 * fields are written only when they hold a value under the default setting, and as null with
 * defaults. The pretty setting is pinned to a fixed four-space layout with nested arrays and
 * objects, null file fields and escaped characters.
 */
#include "cli/models/MetadataFile.hpp"

#include "cli/tools/JsonSettings.hpp"

#include <gtest/gtest.h>
#include <string>

namespace cli::models {
namespace metadata_file_test {

using tools::records::toJson;

TEST(MetadataLang, writesOnlyTheOptionalFieldsThatHoldAValue) {
  // region, script and expansionOf are nullopt, so aliasOf is the only optional field written by
  // default.
  MetadataLang alias{"en", std::nullopt, std::nullopt, false, "English", "English", "fr", std::nullopt};
  EXPECT_EQ(toJson(alias, tools::defaultJson()),
            R"({"language":"en","isRtl":false,"name":"English","localizedName":"English","aliasOf":"fr"})");
  // Empty strings count as held values and are written, unlike nullopt.
  MetadataLang plain{"de", "", "", false, "German", "Deutsch", std::nullopt, std::nullopt};
  EXPECT_EQ(toJson(plain, tools::defaultJson()),
            R"({"language":"de","region":"","script":"","isRtl":false,"name":"German","localizedName":"Deutsch"})");
  // With defaults, every nullopt is written as null in its declared place.
  EXPECT_EQ(toJson(alias, tools::jsonWithDefaults()),
            R"({"language":"en","region":null,"script":null,"isRtl":false,"name":"English",)"
            R"("localizedName":"English","aliasOf":"fr","expansionOf":null})");
}

TEST(MetadataFile, prettyDocumentHasTheFixedLayout) {
  MetadataSingleFile file;
  file.cdnHash = "base-1";
  file.file = "strings.json";
  file.path = "";
  // cdnFiles is written in insertion order (en, de, fr), not sorted by key.
  file.cdnFiles.set("en", "https://cdn/x/en");
  file.cdnFiles.set("de", "https://cdn/x/de");
  file.cdnFiles.set("fr", "https://cdn/x/fr");
  MetadataFile document{
      "https://app/p/demo",
      "en",
      {MetadataLang{"ar", "", "", true, "Arabic", "\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a", std::nullopt, std::nullopt}},
      {file}};
  EXPECT_EQ(toJson(document, tools::prettyJson()), R"({
    "projectUrl": "https://app/p/demo",
    "baseLocale": "en",
    "languages": [
        {
            "language": "ar",
            "region": "",
            "script": "",
            "isRtl": true,
            "name": "Arabic",
            "localizedName": "عربي"
        }
    ],
    "files": [
        {
            "cdnHash": "base-1",
            "file": "strings.json",
            "path": "",
            "library": null,
            "module": null,
            "buildType": null,
            "productFlavors": null,
            "cdnFiles": {
                "en": "https://cdn/x/en",
                "de": "https://cdn/x/de",
                "fr": "https://cdn/x/fr"
            }
        }
    ]
})");
}

TEST(MetadataFile, emptyListsAndEscapedTexts) {
  MetadataFile document{"a\"b\\c\x01", "en", {}, {}};
  EXPECT_EQ(toJson(document, tools::prettyJson()), "{\n    \"projectUrl\": \"a\\\"b\\\\c\\u0001\",\n"
                                                   "    \"baseLocale\": \"en\",\n    \"languages\": [],\n"
                                                   "    \"files\": []\n}");
}

} // namespace metadata_file_test
} // namespace cli::models
