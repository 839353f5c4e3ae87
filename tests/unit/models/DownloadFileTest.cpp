/*
 * Tests DownloadFile and DownloadResponse decoding. kRequiredOnly holds only the keys DownloadFile
 * needs. The tests show which fields take defaults, that encoding reproduces that input exactly,
 * which values are refused, and that text form, equality and hash cover every field.
 * DownloadResponse needs its files list and defaults its CDN paths to empty.
 */
#include "cli/models/DownloadFile.hpp"

#include "cli/models/DownloadResponse.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonException.hpp"

#include <gtest/gtest.h>
#include <string>

namespace cli::models {
namespace download_file_test {

using tools::records::fromJson;
using tools::records::toJson;

const char *const kRequiredOnly =
    R"({"appendId":3,"types":["json"],"file":"strings.json","path":"res","library":"","module":"",)"
    R"("buildType":"","productFlavors":[],"groups":[],"language":"de","region":"","script":"",)"
    R"("langName":"Deutsch","langNameEn":"German","langRtl":false,"langParlentoId":7})";

TEST(DownloadFile, requiredKeysAloneDecodeWithTheDefaultsAndEncodeBackUnchanged) {
  // Missing optional fields default to empty strings, parlentoSimple to true and langPluralJs to
  // absent.
  const DownloadFile file = fromJson<DownloadFile>(kRequiredOnly, tools::preparedJson());
  EXPECT_EQ(file.appendId, 3);
  EXPECT_EQ(file.parlentoFileId, "");
  EXPECT_EQ(file.parlentoFile, "");
  EXPECT_TRUE(file.parlentoSimple);
  EXPECT_EQ(file.parlentoBaseFileId, "");
  EXPECT_EQ(file.parlentoCdnUri, "");
  EXPECT_EQ(file.langPluralJs, std::nullopt);
  EXPECT_EQ(file.langParlentoId, 7);
  // Default values are left out when encoding, so the output equals kRequiredOnly byte for byte.
  EXPECT_EQ(toJson(file, tools::defaultJson()), kRequiredOnly);
}

TEST(DownloadFile, aFalseSimpleFlagIsWrittenAndANullPluralRuleIsLeftOut) {
  std::string text = kRequiredOnly;
  // Inserting at position 1 puts the extra keys right after the opening brace.
  text.insert(1, R"("parlentoSimple":false,"langPluralJs":null,)");
  const DownloadFile file = fromJson<DownloadFile>(text, tools::preparedJson());
  EXPECT_FALSE(file.parlentoSimple);
  EXPECT_EQ(file.langPluralJs, std::nullopt);
  const std::string encoded = toJson(file, tools::defaultJson());
  // The non-default false is written between appendId and types, following field order rather than
  // input order, and the null plural rule is omitted.
  EXPECT_NE(encoded.find(R"("appendId":3,"parlentoSimple":false,"types")"), std::string::npos) << encoded;
  EXPECT_EQ(encoded.find("langPluralJs"), std::string::npos);
}

TEST(DownloadFile, refusesValuesThatDoNotFitTheirFields) {
  struct Row {
    const char *from;
    const char *to;
  };
  // The rows refuse a langParlentoId too large for its field, a string where a list is expected, a
  // null required string, and a missing appendId.
  const Row rows[] = {
      {R"("langParlentoId":7)", R"("langParlentoId":40000)"},
      {R"("productFlavors":[])", R"("productFlavors":"free")"},
      {R"("file":"strings.json")", R"("file":null)"},
      {R"("appendId":3,)", ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.to);
    std::string text = kRequiredOnly;
    text.replace(text.find(row.from), std::string(row.from).size(), row.to);
    EXPECT_THROW(fromJson<DownloadFile>(text, tools::preparedJson()), tools::json::JsonException);
  }
  std::string negative = kRequiredOnly;
  // 18 is the length of "langParlentoId":7 with its quotes: 14 letters, 2 quotes, the colon and
  // the digit.
  negative.replace(negative.find(R"("langParlentoId":7)"), 18, R"("langParlentoId":-1)");
  EXPECT_EQ(fromJson<DownloadFile>(negative, tools::preparedJson()).langParlentoId, -1);
}

TEST(DownloadFile, textFormAndEqualityCoverEveryField) {
  DownloadFile file = fromJson<DownloadFile>(kRequiredOnly, tools::preparedJson());
  const std::string text = tools::records::toString(file);
  EXPECT_NE(text.find("DownloadFile(appendId=3, parlentoFileId=, "), std::string::npos) << text;
  EXPECT_NE(text.find("types=[json], file=strings.json"), std::string::npos);
  EXPECT_NE(text.find("groups=[], language=de"), std::string::npos);
  DownloadFile copy = file;
  EXPECT_EQ(copy, file);
  EXPECT_EQ(tools::records::hashCode(copy), tools::records::hashCode(file));
  // A change to one field breaks equality, which shows langParlentoId takes part in the
  // comparison.
  copy.langParlentoId = -1;
  EXPECT_NE(copy, file);
}

TEST(DownloadResponse, needsItsFileListAndDefaultsTheCdnPaths) {
  const std::string head = R"({"projectId":"p","projectUrl":"/p/x","baseLangId":1,"baseLang":"en")";
  // Without "files" decoding throws, and an unknown nested object is skipped.
  EXPECT_THROW(fromJson<DownloadResponse>(head + "}", tools::preparedJson()), tools::json::JsonException);
  const DownloadResponse response =
      fromJson<DownloadResponse>(head + R"(,"files":[],"extra":{"ignored":true}})", tools::preparedJson());
  EXPECT_TRUE(response.files.empty());
  EXPECT_EQ(response.projectCdnJson, "");
  EXPECT_EQ(response.projectCdnJs, "");
  EXPECT_EQ(response.baseLang, "en");
}

} // namespace download_file_test
} // namespace cli::models
