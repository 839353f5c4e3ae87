/*
 * Exercises RequestValidator::validate, which checks a batch of OutputFile entries against a
 * project's DownloadResponse, together with normalizeLanguage, LangAndFile and ValidationResult.
 * Builder helpers make upload entries, output files tied to a local path, project files, and a
 * project response whose base language defaults to "en". The tests show two checks. The first
 * fails files that share a key and a normalized language but have different local paths. The
 * second, reached only if the first passes, fails a translation whose key has no source-language
 * entry in the batch or on the service. Failure messages are compared whole, each ending in the
 * shared advice text.
 */
#include "cli/validations/RequestValidator.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace cli::validations {
namespace request_validator_test {

using models::DownloadFile;
using models::DownloadResponse;
using models::OutputFile;
using models::UploadFile;
using platform::io::MpFile;

// Closing text that both kinds of failure message end with, appended after the check-specific
// lines; it starts and ends with a newline.
const std::string kAdvice = "\nRead more information about uploading existing translations: "
                            "https://docs.parlento.example/cli/upload#existing-translations"
                            "\nIf you are sure that your configuration is correct, you can force upload by --force "
                            "option.\n";

// The defaults give every call the same android/strings.xml/res key, so entries differ only by
// language unless a test overrides a field.
UploadFile entry(const char *lang, const char *type = "android", const char *file = "strings.xml",
                 const char *path = "res") {
  UploadFile data;
  data.type = type;
  data.lang = lang;
  data.file = file;
  data.path = path;
  return data;
}

// Each call wraps a new MpFile; the duplicate table builds two entries on one shared MpFile to
// show that the same file listed twice counts once.
OutputFile output(const char *localPath, UploadFile data) {
  return OutputFile{std::make_shared<const MpFile>(localPath), std::move(data)};
}

// Sets one type and a bare language with no region or script, matching the upload entries built by
// entry().
DownloadFile projectFile(const char *language, const char *type = "android", const char *file = "strings.xml",
                         const char *path = "res") {
  DownloadFile entry;
  entry.types = {type};
  entry.file = file;
  entry.path = path;
  entry.language = language;
  return entry;
}

// Files default to none, so project() alone offers no source on the service and a lone translation
// in the batch fails the source check.
DownloadResponse project(std::vector<DownloadFile> files = {}, const char *baseLang = "en") {
  DownloadResponse response;
  response.projectId = "p1";
  response.projectUrl = "/projects/p";
  response.baseLang = baseLang;
  response.files = std::move(files);
  return response;
}

TEST(RequestValidator, normalizesLanguages) {
  struct Row {
    const char *input;
    const char *expected;
  };
  // Input is trimmed and lowercased and "_" becomes "-"; "inherited" and "xx" pass through, and a
  // word such as "german" becomes "unknown".
  const Row single[] = {{" inherited ", "inherited"}, {"xx", "xx"},         {"en", "en"},
                        {"en-US", "en-us"},           {"pt_BR", "pt-br"},   {"zh-Hant-TW", "zh-hant-tw"},
                        {"sr-Latn", "sr-latn"},       {"german", "unknown"}};
  for (const Row &row : single) {
    SCOPED_TRACE(row.input);
    EXPECT_EQ(RequestValidator::normalizeLanguage(row.input), row.expected);
  }
  // The three-part form joins language, script and region in that order: "zh", "TW", "Hant" gives
  // "zh-hant-tw"; a blank region is dropped.
  EXPECT_EQ(RequestValidator::normalizeLanguage("de", "AT", ""), "de-at");
  EXPECT_EQ(RequestValidator::normalizeLanguage("zh", "TW", "Hant"), "zh-hant-tw");
  EXPECT_EQ(RequestValidator::normalizeLanguage("sr", " ", "Latn"), "sr-latn");
  EXPECT_EQ(RequestValidator::normalizeLanguage("inherited", "", ""), "inherited");
}

TEST(RequestValidator, anEmptyBatchAndAConsistentBatchAreValid) {
  // An empty batch is valid and carries an empty LineText message.
  EXPECT_EQ(RequestValidator::validate({}, project()),
            (RequestValidator::ValidationResult{true, cli::platform::LineText()}));
  // The project has no files, so "de" passes only because the "inherited" entry under the same key
  // counts as its source in the batch.
  const std::vector<OutputFile> batch = {output("res/values/strings.xml", entry("inherited")),
                                         output("res/values-de/strings.xml", entry("de"))};
  EXPECT_TRUE(RequestValidator::validate(batch, project()).result);
}

TEST(RequestValidator, reportsTwoFilesWithTheSameLanguageUnderOneKey) {
  const std::vector<OutputFile> batch = {output("a/values-de/strings.xml", entry("de")),
                                         output("b/values-de/strings.xml", entry("de"))};
  const auto result = RequestValidator::validate(batch, project());
  EXPECT_FALSE(result.result);
  // The key is described without its language, then each clashing file is listed with its language
  // and local path in batch order.
  EXPECT_EQ(result.message.str(),
            "You are attempting to upload different files with the identical parameters and the same language.\n"
            "\nFor: (path=res, file=strings.xml, type=android)\n"
            " - Language: de; File: a/values-de/strings.xml\n"
            " - Language: de; File: b/values-de/strings.xml\n"
            "\nSet the correct language using `lang` parameter for your files in `upload` section." +
                kAdvice);
}

TEST(RequestValidator, duplicateCheckCasesByTable) {
  UploadFile withModule = entry("de");
  withModule.module = "app";
  UploadFile withBuildType = entry("de");
  withBuildType.buildType = "debug";
  UploadFile withFlavors = entry("de");
  withFlavors.productFlavors = "free";
  struct Row {
    const char *name;
    std::vector<OutputFile> batch;
    bool duplicate;
  };
  // One MpFile shared by both entries of the first row, so both hold the same local file.
  const auto shared = std::make_shared<const MpFile>("res/values-de/strings.xml");
  const Row rows[] = {
      {"the same local file twice counts once",
       {OutputFile{shared, entry("de")}, OutputFile{shared, entry("de")}},
       false},
      {"letter case and blanks do not make languages differ",
       {output("a.xml", entry("DE")), output("b.xml", entry(" de"))},
       true},
      {"different module", {output("a.xml", entry("de")), output("b.xml", withModule)}, false},
      {"different build type", {output("a.xml", entry("de")), output("b.xml", withBuildType)}, false},
      {"different flavours", {output("a.xml", entry("de")), output("b.xml", withFlavors)}, false},
      {"pot and po share a type key",
       {output("a.pot", entry("de", "POT", "m.po", "")), output("b.po", entry("de", "po", "m.po", ""))},
       true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // The project holds an "en" entry for both the android and the po key, and only the message
    // prefix is read, so each row shows just whether the duplicate check fired.
    const auto result =
        RequestValidator::validate(row.batch, project({projectFile("en"), projectFile("en", "po", "m.po", "")}));
    EXPECT_EQ(result.message.str().starts_with("You are attempting to upload different files"), row.duplicate)
        << result.message.str();
  }
}

// The json key clashes first in batch order, and only its clash is reported although the android
// key also repeats two languages; an empty path drops out of the key description.
TEST(RequestValidator, listsEveryDuplicatedLanguageOfTheFirstKeyOnly) {
  UploadFile otherKey = entry("fr", "json", "x.json", "");
  const std::vector<OutputFile> batch = {
      output("json/fr-1.json", otherKey), output("r1.xml", entry("inherited")), output("r2.xml", entry("de")),
      output("json/fr-2.json", otherKey), output("r3.xml", entry("inherited")), output("r4.xml", entry("de")),
      output("r5.xml", entry("fr")),
  };
  const auto result = RequestValidator::validate(batch, project());
  EXPECT_EQ(result.message.str(),
            "You are attempting to upload different files with the identical parameters and the same language.\n"
            "\nFor: (file=x.json, type=json)\n"
            " - Language: fr; File: json/fr-1.json\n"
            " - Language: fr; File: json/fr-2.json\n"
            "\nSet the correct language using `lang` parameter for your files in `upload` section." +
                kAdvice);

  // With only the android key repeating, both of its repeated languages are listed, each under its
  // own "For:" heading, in the order each language first appears; "fr" appears once and is not
  // listed; "inherited" is shown as "app's source language (inherited)".
  const std::vector<OutputFile> inherited = {output("r1.xml", entry("inherited")), output("r2.xml", entry("de")),
                                             output("r3.xml", entry("inherited")), output("r4.xml", entry("de")),
                                             output("r5.xml", entry("fr"))};
  EXPECT_EQ(RequestValidator::validate(inherited, project()).message.str(),
            "You are attempting to upload different files with the identical parameters and the same language.\n"
            "\nFor: (path=res, file=strings.xml, type=android)\n"
            " - Language: app's source language (inherited); File: r1.xml\n"
            " - Language: app's source language (inherited); File: r3.xml\n"
            "\nFor: (path=res, file=strings.xml, type=android)\n"
            " - Language: de; File: r2.xml\n"
            " - Language: de; File: r4.xml\n"
            "\nSet the correct language using `lang` parameter for your files in `upload` section." +
                kAdvice);
}

// The problem entry is described with lang, group and features, while known sources are described
// without them.
TEST(RequestValidator, reportsATranslationWithoutSourceWithTheKnownSources) {
  UploadFile web = entry("en", "json", "app.json", "web");
  web.group = "frontend";
  web.features = std::vector<std::string>{"nested"};
  UploadFile translation = entry("de", "json", "other.json", "web");
  translation.group = "frontend";
  translation.features = std::vector<std::string>{"nested"};
  // Keyed apart by the remap, described alike: the description is listed once.
  UploadFile remappedWeb = web;
  // The remap puts this copy under a different key, but its description matches the plain web
  // entry, so only one line appears under batch sources.
  remappedWeb.remap = UploadFile::Remap{"yaml", {}, {}, {}, {}};
  const std::vector<OutputFile> batch = {output("web/en/app.json", web), output("web/en/app.yaml", remappedWeb),
                                         output("web/de/other.json", translation)};
  // Only the service entry in the base language is listed as a server source; the "de" entry is
  // not.
  const auto result = RequestValidator::validate(batch, project({projectFile("en"), projectFile("de")}));
  EXPECT_FALSE(result.result);
  EXPECT_EQ(result.message.str(),
            "You are attempting to upload a translation without source language for given parameters.\n"
            "\nProblem detected for: (lang=de, path=web, file=other.json, group=frontend, type=json, "
            "features=nested)\n"
            "\nKnown source language files in the current upload batch:\n"
            " - (path=web, file=app.json, type=json)\n"
            "\nKnown source language files already uploaded to server:\n"
            " - (path=res, file=strings.xml, type=android)\n"
            "\nLinking translations requires the same parameters `file`, `path`, `type` and others." +
                kAdvice);
}

// With no source in the batch or on the service, both "Known source" sections are left out of the
// message.
TEST(RequestValidator, noKnownSourceSectionsWhenThereIsNoSourceAnywhere) {
  const auto result = RequestValidator::validate({output("de.xml", entry("de"))}, project());
  EXPECT_EQ(result.message.str(),
            "You are attempting to upload a translation without source language for given parameters.\n"
            "\nProblem detected for: (lang=de, path=res, file=strings.xml, type=android)\n"
            "\nLinking translations requires the same parameters `file`, `path`, `type` and others." +
                kAdvice);
}

// The service's flavour list {"free", "arm"} matches the upload string "free arm", which is split
// at blanks, and the build types must match too.
TEST(RequestValidator, sourceCheckCasesByTable) {
  UploadFile flavoured = entry("de");
  flavoured.productFlavors = "free arm";
  flavoured.buildType = "debug";
  DownloadFile flavouredSource = projectFile("en");
  flavouredSource.productFlavors = {"free", "arm"};
  flavouredSource.buildType = "debug";
  UploadFile remapped = entry("de", "json");
  // The remap type "android" keys this json entry, so the service's android "en" file serves as
  // its source.
  remapped.remap = UploadFile::Remap{"android", {}, {}, {}, {}};
  DownloadFile regional = projectFile("en");
  // Region "US" on an "en" service entry makes it match a base language of "en-US", as the
  // "regional base language" row shows.
  regional.region = "US";
  struct Row {
    const char *name;
    std::vector<OutputFile> batch;
    std::vector<DownloadFile> files;
    const char *baseLang;
    bool valid;
  };
  const Row rows[] = {
      {"source on the service", {output("de.xml", entry("de"))}, {projectFile("en")}, "en", true},
      {"flavours split at blanks meet the service's list",
       {output("de.xml", flavoured)},
       {flavouredSource},
       "en",
       true},
      {"flavours must match", {output("de.xml", flavoured)}, {projectFile("en")}, "en", false},
      {"remap type keys the entry", {output("de.json", remapped)}, {projectFile("en")}, "en", true},
      {"source language file in the batch",
       {output("en.xml", entry("en")), output("de.xml", entry("de"))},
       {},
       "en",
       true},
      {"regional variant is a translation", {output("en-us.xml", entry("en-US"))}, {}, "en", false},
      {"regional base language", {output("de.xml", entry("de"))}, {regional}, "en-US", true},
      {"xx counts as a source", {output("xx.xml", entry("xx")), output("de.xml", entry("de"))}, {}, "en", true},
      {"a service entry of another language is no source",
       {output("de.xml", entry("de"))},
       {projectFile("fr")},
       "en",
       false},
      {"a service entry without types keys an empty type",
       {output("de.xml", entry("de", ""))},
       {[] {
         DownloadFile untyped = projectFile("en");
         untyped.types.clear();
         return untyped;
       }()},
       "en",
       true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    // Each row only checks the verdict; the message is printed when it differs, to show which
    // check fired.
    const auto result = RequestValidator::validate(row.batch, project(row.files, row.baseLang));
    EXPECT_EQ(result.result, row.valid) << result.message.str();
  }
}

// "de" also has no source here, yet the duplicate message is reported, so the duplicate check runs
// first and stops validation.
TEST(RequestValidator, aDuplicateLanguageHidesAMissingSource) {
  const std::vector<OutputFile> batch = {output("a.xml", entry("de")), output("b.xml", entry("de"))};
  const auto result = RequestValidator::validate(batch, project());
  EXPECT_TRUE(result.message.str().starts_with("You are attempting to upload different files"));
}

TEST(RequestValidator, textFormsAndTheEqualityOfLangAndFile) {
  EXPECT_EQ((RequestValidator::ValidationResult{false, cli::platform::LineText("m")}).toString(),
            "ValidationResult(result=false, message=m)");
  const RequestValidator::LangAndFile first{"de", "a.xml", entry("de")};
  // Equality turns on lang and fullPath: a different upload entry still compares equal, while a
  // different path does not.
  EXPECT_EQ(first, (RequestValidator::LangAndFile{"de", "a.xml", entry("fr")}));
  EXPECT_NE(first, (RequestValidator::LangAndFile{"de", "b.xml", entry("de")}));
  // Only the start of the text is compared, since the rest prints every field of the embedded
  // UploadFile.
  EXPECT_TRUE(first.toString().starts_with("LangAndFile(lang=de, fullPath=a.xml, uploadFile=UploadFile(appendId=0, "))
      << first.toString();
}

} // namespace request_validator_test
} // namespace cli::validations
