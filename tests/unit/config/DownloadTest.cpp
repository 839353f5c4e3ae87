/*
 * Checks the download section: {} gives a default Download that encodes to {}, each shorthand key
 * is normalised on decoding and written in its strict form, and language aliases accept only
 * strings.
 */
#include "cli/config/Download.hpp"

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>

namespace download_test {

namespace records = cli::tools::records;
using cli::config::Download;
using cli::config::DownloadOutput;
using cli::tools::defaultJson;
using cli::tools::preparedJson;

Download decode(const char *text) { return records::fromJson<Download>(text, preparedJson()); }

TEST(Download, defaultsAndTextForm) {
  const Download download = decode("{}");
  EXPECT_EQ(download, Download{});
  EXPECT_EQ(records::toString(download),
            "Download(folder=., metadataVersion=1, metadataFileJson=, metadataFileJs=, metadataFileTs=, "
            "includeSourceLang=false, langAliases={}, langExpansions={}, excludedLangs=[], files=[])");
  EXPECT_EQ(records::toJson(download, defaultJson()), "{}");
}

TEST(Download, normalisedKeysAndTheirEncoding) {
  struct Row {
    const char *input;
    const char *encoded;
  };
  // files accepts one output string, one rule object or a mixed list, always encoded as a list of
  // rule objects; stop true is the default and vanishes; folder "." drops out while
  // metadataVersion 2 is written as "2"; langAliases keep their input order.
  const Row rows[] = {
      {R"({"files": "out/${lang}.json"})", R"({"files":[{"output":"out/${lang}.json"}]})"},
      {R"({"files": [{"output": "a", "stop": "no"}, "b"]})",
       R"({"files":[{"stop":false,"output":"a"},{"output":"b"}]})"},
      {R"({"files": {"output": "a", "stop": true}})", R"({"files":[{"output":"a"}]})"},
      {R"({"excludedLangs": "de, fr"})", R"({"excludedLangs":["de","fr"]})"},
      {R"({"langExpansions": {"de": "de-AT, de-CH", "en": ["en-GB"]}})",
       R"({"langExpansions":{"de":["de-AT","de-CH"],"en":["en-GB"]}})"},
      {R"({"langAliases": {"zh": "zh-Hans", "b": "a"}, "includeSourceLang": "yes"})",
       R"({"includeSourceLang":true,"langAliases":{"zh":"zh-Hans","b":"a"}})"},
      {R"({"folder": ".", "metadataVersion": 2})", R"({"metadataVersion":"2"})"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.input);
    const Download download = decode(row.input);
    EXPECT_EQ(records::toJson(download, defaultJson()), row.encoded);
    EXPECT_EQ(records::fromJson<Download>(row.encoded, defaultJson()), download) << "round trip";
  }
}

TEST(Download, aliasesTakeOnlyTexts) {
  // A list as an alias value is a JSON decoding error; an object as an expansion is refused too,
  // and the test only requires some std::runtime_error.
  EXPECT_THROW(decode(R"({"langAliases": {"de": ["de-AT"]}})"), cli::tools::json::JsonException);
  EXPECT_THROW(decode(R"({"langExpansions": {"de": {}}})"), std::runtime_error);
}

} // namespace download_test
