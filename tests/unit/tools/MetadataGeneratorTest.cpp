/*
 * Tests MetadataGenerator, which turns the files of a download reply into language entries, a
 * JavaScript or TypeScript metadata module, a metadata document and a TypeScript type header.
 * Helpers build files with predictable names and a sample reply. Languages come out in a fixed
 * order, renamed by aliases and multiplied by expansions. File blocks group files by
 * parlentoBaseFileId with one CDN address per language key, plural rules are embedded only when
 * isPlainPluralExpression accepts them, and refusedPluralRules names the languages whose rules are
 * refused.
 */
#include "cli/tools/MetadataGenerator.hpp"

#include "cli/Settings.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Paths.hpp"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace cli::tools {
namespace metadata_generator_test {

using models::DownloadFile;
using models::DownloadResponse;

// Only passed to the generator and to baseUrl; the expected project URLs are built with the same
// baseUrl call, so the tests do not depend on what it returns.
constexpr std::string_view kEndpoint = "https://api.parlento.example/cli";

// Builds a minimal file whose two ids both equal id and whose names are derived from the language,
// so an expansion can be checked to carry the names of the file it expands; region and script are
// passed as given.
DownloadFile file(std::int16_t id, std::string language, std::string region = "", std::string script = "") {
  DownloadFile result;
  result.appendId = id;
  result.langParlentoId = id;
  result.language = std::move(language);
  result.region = std::move(region);
  result.script = std::move(script);
  result.langName = "name-" + result.language;
  result.langNameEn = "english-" + result.language;
  result.types = {"json"};
  result.file = "strings.json";
  return result;
}

// An expected CDN address is the settings' CDN base URL with the file's parlentoCdnUri appended.
std::string cdn(std::string_view path) { return std::string(settings::kCdnBaseUrl) + std::string(path); }

// Turns each entry into its cdnKey with " alias X" or " expands X" appended, so one vector
// comparison checks both the order and where each entry came from.
std::vector<std::string> keysOf(const std::vector<MetadataLanguageEntry> &entries) {
  std::vector<std::string> keys;
  for (const auto &entry : entries) {
    keys.push_back(MetadataGenerator::cdnKey(entry.lang) + (entry.lang.aliasOf ? " alias " + *entry.lang.aliasOf : "") +
                   (entry.lang.expansionOf ? " expands " + *entry.lang.expansionOf : ""));
  }
  return keys;
}

// Within one language the plain entry comes first, then entries with a region, then those with
// only a script, as the sr and zh rows show; "fi_FI" precedes "fil" because the whole language
// code is compared first.
TEST(MetadataGenerator, sortsLanguagesByLanguageThenRegionThenScript) {
  std::vector<DownloadFile> files = {file(1, "zh", "", "Hant"),
                                     file(2, "sr", "", "Latn"),
                                     file(3, "en", "US"),
                                     file(4, "zh", "TW"),
                                     file(5, "fil"),
                                     file(6, "sr", "RS", "Latn"),
                                     file(7, "en"),
                                     file(8, "zh", "", "Hans"),
                                     file(9, "fi", "FI"),
                                     file(10, "en", "GB"),
                                     file(11, "zh", "CN"),
                                     file(12, "sr")};
  EXPECT_EQ(keysOf(MetadataGenerator::generateLanguages(files, {}, {})),
            (std::vector<std::string>{"en", "en_GB", "en_US", "fi_FI", "fil", "sr", "sr_RS#Latn", "sr#Latn", "zh_CN",
                                      "zh_TW", "zh#Hans", "zh#Hant"}));
}

// The alias key "en-US" renames the en-US files to "en", the target "es_es" is normalised to
// "es_ES", and "xx" matches no file and adds nothing. Expansions are keyed by the code before
// aliasing, and "es-MX" and "es_mx" both yield an "es_MX" entry, with the duplicate kept.
TEST(MetadataGenerator, aliasesReplaceAndExpansionsAddLanguages) {
  std::vector<DownloadFile> files = {file(1, "en", "US"), file(2, "es"), file(3, "zh", "CN", "Hans"),
                                     file(1, "en", "US")};
  // The repeated en-US file differs only in its file name, so the merged "en" entry holds two
  // files.
  files[3].file = "other.json";
  const LanguageAliases aliases = {{"en-US", "en"}, {"es", "es_es"}, {"zh-Hans-CN", "zh#Hans"}, {"xx", "yy"}};
  const LanguageExpansions expansions = {{"es", {"es-MX", "es_mx", "es-AR"}}, {"en-US", {"en"}}};
  const auto entries = MetadataGenerator::generateLanguages(files, aliases, expansions);
  EXPECT_EQ(keysOf(entries),
            (std::vector<std::string>{"en alias en-US", "en expands en-US", "es_AR expands es", "es_ES alias es",
                                      "es_MX expands es", "es_MX expands es", "zh#Hans alias zh-Hans-CN"}));
  // An expansion carries the files and names of the language it expands.
  ASSERT_EQ(entries[2].files.size(), 1u);
  // Entries point at elements of the caller's vector, so that vector must outlive the result and
  // must not be resized while it is used.
  EXPECT_EQ(entries[2].files.front(), &files[1]);
  EXPECT_EQ(entries[2].lang.name, "english-es");
  EXPECT_EQ(entries[2].lang.localizedName, "name-es");
  EXPECT_EQ(entries[0].files.size(), 2u);
  // An alias takes the parts of its target, so the region US is gone from the entry.
  EXPECT_EQ(entries[0].lang.region, "");
  EXPECT_EQ(entries[0].lang.script, "");
}

// Alias keys match only the hyphenated language-Script-REGION form "zh-Hans-CN"; underscores,
// lower case or a swapped order leave the entry unaliased.
TEST(MetadataGenerator, aliasKeysMatchOnlyTheNormalisedCode) {
  const std::vector<DownloadFile> files = {file(1, "zh", "CN", "Hans")};
  for (const char *key : {"zh_Hans_CN", "zh-hans-cn", "zh-CN-Hans"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(keysOf(MetadataGenerator::generateLanguages(files, {{key, "zh"}}, {})),
              (std::vector<std::string>{"zh_CN#Hans"}));
  }
}

// Alias targets and expansion codes are decoded as language codes, so a five-character part fails
// with the same invalid_argument message that decodeLang gives, quoting the code as written.
TEST(MetadataGenerator, anUndecodableAliasOrExpansionFails) {
  const std::vector<DownloadFile> files = {file(1, "en")};
  try {
    MetadataGenerator::generateLanguages(files, {{"en", "en-ABCDE"}}, {});
    FAIL() << "no exception";
  } catch (const std::invalid_argument &e) {
    EXPECT_STREQ(e.what(), "Invalid language code `en-ABCDE`.");
  }
  EXPECT_THROW(MetadataGenerator::generateLanguages(files, {}, {{"en", {"en-12345"}}}), std::invalid_argument);
}

// Every file shares the hash b1 except other, a copy of de with hash b2, a blank module and an
// empty path; ar carries a rule that is not a plain expression, so its plural function returns
// undefined.
DownloadResponse sampleResponse() {
  DownloadResponse response;
  response.projectId = "p-1";
  response.projectUrl = "/projects/demo";
  response.baseLang = "en-US";
  DownloadFile en = file(1, "en", "US");
  en.langName = "English";
  en.langNameEn = "English";
  en.path = "res";
  en.library = "lib";
  en.productFlavors = {"free", "paid"};
  en.parlentoBaseFileId = "b1";
  en.parlentoCdnUri = "c/en-US/strings.json";
  en.langPluralJs = "n != 1";
  DownloadFile de = file(2, "de");
  de.langName = "Deutsch";
  de.langNameEn = "German";
  de.path = "other-path";
  de.parlentoBaseFileId = "b1";
  de.parlentoCdnUri = "c/de/strings.json";
  de.langPluralJs = "(n == 1) ? 'one' : \"other\"";
  DownloadFile ar = file(3, "ar");
  // Non-ASCII name bytes, expected unchanged in localizedName.
  ar.langName = "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\xd8\xa9";
  ar.langNameEn = "Arabic";
  ar.langRtl = true;
  ar.parlentoBaseFileId = "b1";
  ar.parlentoCdnUri = "c/ar/strings.json";
  ar.langPluralJs = "alert(1)";
  DownloadFile other = de;
  other.file = "other.json";
  other.path = "";
  other.module = "  ";
  other.parlentoBaseFileId = "b2";
  other.parlentoCdnUri = "c/de/other.json";
  response.files = {en, de, ar, other};
  return response;
}

// Languages come out as ar, de, the expansion de_AT and en aliased from en-US. The b1 block takes
// file, path, library and flavors from en, the first file with that hash, and lists one CDN
// address per language key, with de_AT reusing de's address. The b2 block leaves out its empty
// library and flavors and its blank module.
TEST(MetadataGenerator, javaScriptModuleText) {
  const std::string expected = "const parlentoMetadata = {\n"
                               "  projectUrl: \"" +
                               baseUrl(kEndpoint) +
                               "/projects/demo\",\n"
                               "  baseLocale: \"en-US\",\n"
                               "  languages: [\n"
                               "    {\n"
                               "      language: \"ar\",\n"
                               "      region: \"\",\n"
                               "      script: \"\",\n"
                               "      isRtl: true,\n"
                               "      name: \"Arabic\",\n"
                               "      localizedName: \"\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\xd8\xa9\",\n"
                               "      pluralType: (n) => { return undefined; }\n"
                               "    },\n"
                               "    {\n"
                               "      language: \"de\",\n"
                               "      region: \"\",\n"
                               "      script: \"\",\n"
                               "      isRtl: false,\n"
                               "      name: \"German\",\n"
                               "      localizedName: \"Deutsch\",\n"
                               "      pluralType: (n) => { return (n == 1) ? 'one' : \"other\"; }\n"
                               "    },\n"
                               "    {\n"
                               "      language: \"de\",\n"
                               "      region: \"AT\",\n"
                               "      script: \"\",\n"
                               "      isRtl: false,\n"
                               "      name: \"German\",\n"
                               "      localizedName: \"Deutsch\",\n"
                               "      expansionOf: \"de\",\n"
                               "      pluralType: (n) => { return (n == 1) ? 'one' : \"other\"; }\n"
                               "    },\n"
                               "    {\n"
                               "      language: \"en\",\n"
                               "      region: \"\",\n"
                               "      script: \"\",\n"
                               "      isRtl: false,\n"
                               "      name: \"English\",\n"
                               "      localizedName: \"English\",\n"
                               "      aliasOf: \"en-US\",\n"
                               "      pluralType: (n) => { return n != 1; }\n"
                               "    }\n"
                               "  ],\n"
                               "  files: [\n"
                               "    {\n"
                               "      cdnHash: \"b1\",\n"
                               "      file: \"strings.json\",\n"
                               "      path: \"res\",\n"
                               "      library: \"lib\",\n"
                               "      productFlavors: [\"free\", \"paid\"],\n"
                               "      cdnFiles: {\n"
                               "        \"ar\": \"" +
                               cdn("c/ar/strings.json") +
                               "\",\n"
                               "        \"de\": \"" +
                               cdn("c/de/strings.json") +
                               "\",\n"
                               "        \"de_AT\": \"" +
                               cdn("c/de/strings.json") +
                               "\",\n"
                               "        \"en\": \"" +
                               cdn("c/en-US/strings.json") +
                               "\"\n"
                               "      }\n"
                               "    },\n"
                               "    {\n"
                               "      cdnHash: \"b2\",\n"
                               "      file: \"other.json\",\n"
                               "      path: \"\",\n"
                               "      cdnFiles: {\n"
                               "        \"de\": \"" +
                               cdn("c/de/other.json") +
                               "\",\n"
                               "        \"de_AT\": \"" +
                               cdn("c/de/other.json") +
                               "\"\n"
                               "      }\n"
                               "    }\n"
                               "  ]\n"
                               "};\n"
                               "\n"
                               "export default parlentoMetadata;";
  // Plural rules that pass the check are embedded verbatim inside the arrow function, double
  // quotes included.
  const std::string body =
      MetadataGenerator::generateJsTsBodyV1(kEndpoint, sampleResponse(), false, {{"en-US", "en"}}, {{"de", {"de-AT"}}});
  EXPECT_EQ(body, expected);
  // The typed form differs only at its start: a leading newline and the ParlentoMetadata type on
  // the constant.
  const std::string typed =
      MetadataGenerator::generateJsTsBodyV1(kEndpoint, sampleResponse(), true, {{"en-US", "en"}}, {{"de", {"de-AT"}}});
  EXPECT_EQ(typed, "\nconst parlentoMetadata: ParlentoMetadata = {\n" +
                       expected.substr(std::string("const parlentoMetadata = {\n").size()));
}

// With no files both lists are still written, each as an opening bracket, a newline and an
// indented closing bracket.
TEST(MetadataGenerator, emptyReplyGivesEmptyLists) {
  DownloadResponse response;
  response.projectUrl = "/p";
  response.baseLang = "en";
  const std::string body = MetadataGenerator::generateJsTsBodyV1(kEndpoint, response, false, {}, {});
  EXPECT_NE(body.find("  languages: [\n  ],\n  files: [\n  ]\n};\n\nexport default parlentoMetadata;"),
            std::string::npos)
      << body;
}

// generateMetadataFile holds the same data as the script form: language index 3 is the en alias,
// and the de_AT CDN entry is the third of four in the b1 file.
TEST(MetadataGenerator, jsonDocumentSharesTheLanguagesAndCdnEntries) {
  const models::MetadataFile document =
      MetadataGenerator::generateMetadataFile(kEndpoint, sampleResponse(), {{"en-US", "en"}}, {{"de", {"de-AT"}}});
  EXPECT_EQ(document.projectUrl, baseUrl(kEndpoint) + "/projects/demo");
  EXPECT_EQ(document.baseLocale, "en-US");
  ASSERT_EQ(document.languages.size(), 4u);
  EXPECT_EQ(document.languages[3].aliasOf, "en-US");
  ASSERT_EQ(document.files.size(), 2u);
  EXPECT_EQ(document.files[0].library, "lib");
  EXPECT_EQ(document.files[0].module, std::nullopt);
  EXPECT_EQ(document.files[0].productFlavors, (std::vector<std::string>{"free", "paid"}));
  // A module made only of spaces is stored as absent, and so is an empty flavor list.
  EXPECT_EQ(document.files[1].module, std::nullopt); // blank
  EXPECT_EQ(document.files[1].productFlavors, std::nullopt);
  const auto &cdnFiles = document.files[0].cdnFiles.entries();
  ASSERT_EQ(cdnFiles.size(), 4u);
  EXPECT_EQ(cdnFiles[2].first, "de_AT");
  EXPECT_EQ(cdnFiles[2].second, cdn("c/de/strings.json"));
}

// en is listed before en-US, yet after aliasing both have the key "en" under hash b; the later
// file's address replaces the first one's, leaving a single entry.
TEST(MetadataGenerator, aKeyThatFormatsLikeAnEarlierOneReplacesItsAddressInPlace) {
  DownloadResponse response;
  DownloadFile enUs = file(1, "en", "US");
  enUs.parlentoBaseFileId = "b";
  enUs.parlentoCdnUri = "us";
  DownloadFile en = file(2, "en");
  en.parlentoBaseFileId = "b";
  en.parlentoCdnUri = "plain";
  response.files = {en, enUs};
  const models::MetadataFile document =
      MetadataGenerator::generateMetadataFile(kEndpoint, response, {{"en-US", "en"}}, {});
  ASSERT_EQ(document.files.size(), 1u);
  const auto &entries = document.files[0].cdnFiles.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].second, cdn("us"));
}

// Version "2" ends the header in one space, and every other string, "02" and the empty one
// included, ends it in thirteen; the 27 newlines and the fixed type declarations are the same for
// every version.
TEST(MetadataGenerator, typeScriptHeaderEndsInSpacesByVersion) {
  for (const char *version : {"1", "", "3", "02", "2"}) {
    SCOPED_TRACE(version);
    const std::string header = MetadataGenerator::typeScriptHeader(version);
    const std::string spaces(std::string_view(version) == "2" ? 1 : 13, ' ');
    ASSERT_TRUE(header.ends_with("};\n" + spaces));
    EXPECT_EQ(std::count(header.begin(), header.end(), '\n'), 27);
    EXPECT_TRUE(header.starts_with("export type ParlentoLanguage = {\n    language: string;\n"));
    EXPECT_NE(header.find("\n    pluralType: (n: number) => \"zero\" | \"one\" | \"two\" | \"many\" | \"few\" | "
                          "\"other\";\n};\nexport type ParlentoFile = {\n"),
              std::string::npos);
    EXPECT_NE(header.find("\n    cdnFiles: { [lang:string]: string };\n};\nexport type ParlentoMetadata = {\n    "
                          "projectUrl: string;\n    baseLocale: string;\n    languages: ParlentoLanguage[];\n    "
                          "files: ParlentoFile[];\n};\n"),
              std::string::npos);
  }
}

TEST(MetadataGenerator, embedsOnlyPlainPluralExpressions) {
  struct Row {
    const char *rule;
    bool plain;
  };
  const Row rows[] = {
      {"n != 1", true},
      {"n > 1", true},
      {"0", true},
      {"(n == 1) ? 'one' : 'other'", true},
      {"n%10==1 && n%100!=11 ? \"one\" : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? \"few\" : \"many\"", true},
      {"n === 0 ? 'zero' : n == 1.5 ? 'one' : !(n < 2) ? 'two' : 'other'", true},
      {"(n)", true},
      {"", false},
      {"   ", false},
      {"alert(1)", false},
      {"n; fetch('x')", false},
      {"n != 1 } ; evil() ; {", false},
      {"'one' + 'x'", false},
      {"'on\\'e'", false},
      {"`one`", false},
      {"n = 1", false},
      {"n++", false},
      {"n--", false},
      {"nn > 1", false},
      {"1n", false},
      {"0x10", false},
      {"n // comment", false},
      {"n /* c */", false},
      {"n <!-- x", false},
      {"(n", false},
      {"n)", false},
      {")(", false},
      {"n\n", false},
      {"n\t> 1", false},
      {"n, 1", false},
      {"n.constructor", false},
      {"'zero", false},
      // Rules of real languages, and the grammar's corners that JavaScript takes.
      {"n==0 ? 'zero' : n==1 ? 'one' : n==2 ? 'two' : n%100>=3 && n%100<=10 ? 'few' : n%100>=11 ? 'many' : "
       "'other'",
       true},
      {"n%10==1&&n%100!=11?'one':'other'", true},
      {"n%100==1 ? 'one' : n%100==2 ? 'two' : n%100==3 || n%100==4 ? 'few' : 'other'", true},
      {"(n == 0 || n == 1) ? 'one' : 'other'", true},
      {"(-n) ** 2 > 4 ? 'many' : 'other'", true},
      {"2 ** -n ** 0", false},
      {"n ** 2 ** 3", true},
      {"- -n + +n - -1", true},
      {"0.5 < n && n < 10.25 && 1. != n", true},
      {"n < !-1", true},
      // Token soups that balance but are not one expression.
      {"n n", false},
      {"n ?", false},
      {"n == 01 ? 'one' : 'other'", false},
      {"n == 08", false},
      {"00.5", false},
      {"-n ** 2", false},
      {"!n ** 2", false},
      {"(/ n/n)", false},
      {"'one' 'two'", false},
      {"n ? 'one' : 'other' : 'few'", false},
      {"n ? : 'one'", false},
      {"()", false},
      {"n **", false},
      {"n ?? 1", false},
      {"n -- > 0", false},
      {"n =<1", false},
      {"1..5", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.rule);
    // The rule that a unary operator may not be the left operand of ** is kept, so "(-n) ** 2"
    // passes while "-n ** 2" and "2 ** -n ** 0" do not; spaced signs as in "- -n" are two unary
    // operators, while "n -- > 0" reads as a decrement.
    EXPECT_EQ(MetadataGenerator::isPlainPluralExpression(row.rule), row.plain);
  }
}

// Twenty levels of parentheses or nested conditionals are accepted, while 200000 levels of
// parentheses, negations, conditionals or ** chains must give false rather than a crash, so some
// nesting limit between those two depths applies.
TEST(MetadataGenerator, aPluralRuleNestedTooDeeplyIsRefusedNotFollowed) {
  const auto repeated = [](std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
      text += piece;
    }
    return text;
  };
  EXPECT_TRUE(MetadataGenerator::isPlainPluralExpression(repeated("(", 20) + "n" + repeated(")", 20)));
  EXPECT_TRUE(MetadataGenerator::isPlainPluralExpression(repeated("n == 1 ? 'one' : ", 20) + "'other'"));
  const std::size_t hostile = 200000;
  EXPECT_FALSE(MetadataGenerator::isPlainPluralExpression(repeated("(", hostile) + "n" + repeated(")", hostile)));
  EXPECT_FALSE(MetadataGenerator::isPlainPluralExpression(repeated("!", hostile) + "n"));
  EXPECT_FALSE(MetadataGenerator::isPlainPluralExpression(repeated("n ? 'one' : ", hostile) + "'other'"));
  EXPECT_FALSE(MetadataGenerator::isPlainPluralExpression(repeated("n ** ", hostile) + "2"));
}

// A language is named once in its code form, however many of its files carry a refused rule, as
// pt-BR added twice shows; fr, given no rule, is not named, and neither are the languages whose
// rules pass.
TEST(MetadataGenerator, namesEachLanguageWhoseRuleIsRefusedOnce) {
  DownloadResponse response = sampleResponse();
  DownloadFile pt = file(9, "pt", "BR");
  pt.langPluralJs = "evil()";
  DownloadFile none = file(10, "fr");
  response.files.push_back(pt);
  response.files.push_back(pt);
  response.files.push_back(none);
  EXPECT_EQ(MetadataGenerator::refusedPluralRules(response.files), (std::vector<std::string>{"ar", "pt-BR"}));
}

} // namespace metadata_generator_test
} // namespace cli::tools
