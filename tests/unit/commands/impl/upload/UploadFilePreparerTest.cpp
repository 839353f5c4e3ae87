/*
 * Tests UploadFilePreparer, which turns found files and their upload inputs into the numbered
 * batch for the request. It prints a block of parameters and then one information block per file.
 * The prepare helper captures stdout around preprocessFilesAndPrintInfo, with base folder "proj"
 * and app version 7, and keeps the output in lastOutput when the call throws. The tests cover the
 * printed parameters, skipping by conditions or by failed autodetection, how entry fields come
 * from the input and the config section, validation failures, a file listed twice, transformation
 * failures, and the static language detection and automatic variables.
 */
#include "cli/commands/impl/upload/UploadFilePreparer.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/transforms/TransformExceptions.hpp"
#include "support/MessageText.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace cli::commands::impl::upload {
namespace upload_file_preparer_test {

using config::Config;
using config::UploadInput;
using models::FoundFile;
using models::OutputFile;
using platform::io::MpFile;

// The type defaults to "json". Passing nullopt leaves it to the config's upload section.
UploadInput rule(const char *lang, std::optional<std::string> type = "json") {
  UploadInput input;
  input.lang = lang;
  input.type = std::move(type);
  return input;
}

FoundFile found(const char *path, UploadInput input) {
  return FoundFile{std::make_shared<const MpFile>(path), std::move(input)};
}

class UploadFilePreparerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Global options are reset, and colors are turned off, so the captured output is plain text
    // that can be compared exactly.
    resetGlobalOptions();
    GLOBAL_USE_COLORS = false;
    wasBlank = false;
  }
  void TearDown() override { resetGlobalOptions(); }

  /// Runs the preparation; returns the batch and stdout.
  std::pair<std::vector<OutputFile>, std::string> prepare(const std::vector<FoundFile> &files, bool quiet = true,
                                                          bool force = false, std::vector<std::string> params = {}) {
    // The capture must be ended on every path. When the call throws, the output is saved in
    // lastOutput before the exception is rethrown.
    testing::internal::CaptureStdout();
    std::vector<OutputFile> batch;
    try {
      // The 7 is the app version, which the parameter block prints as "app version: 7".
      batch = UploadFilePreparer(quiet, force, groups, std::move(params))
                  .preprocessFilesAndPrintInfo(config, base, 7, files);
    } catch (...) {
      lastOutput = testing::internal::GetCapturedStdout();
      throw;
    }
    return {batch, testing::internal::GetCapturedStdout()};
  }

  Config config;
  MpFile base{"proj"};
  std::vector<std::string> groups;
  std::string lastOutput;
};

TEST_F(UploadFilePreparerTest, printsTheParametersAndOneBlockPerFile) {
  UploadInput input = rule("${autodetectLang}");
  input.path = "${autodetectPath}";
  // Passing false for quiet makes the parameters and the file block print.
  const auto [batch, out] = prepare({found("proj/locales/de.json", input)}, false);
  EXPECT_EQ(out, "\nParameters:\n"
                 "  - deprecate missing: none\n"
                 "  - import as new: false\n"
                 "  - force current: false\n"
                 "  - force source: false\n"
                 "  - no source changed: false\n"
                 "  - filter source: true\n"
                 "  - app version: 7\n"
                 "  - groups: (default only)\n"
                 "  - folder: proj\n"
                 "\nProcessing files...\n\n"
                 "locales/de.json\n"
                 "(path: proj/locales, file: file.json, lang: de, type: json)\n\n");
  ASSERT_EQ(batch.size(), 1u);
  // Append ids start at 1.
  EXPECT_EQ(batch[0].data.appendId, 1);
  EXPECT_EQ(batch[0].data.lang, "de");
  // The detected path is the file's folder path, base folder included.
  EXPECT_EQ(batch[0].data.path, "proj/locales");
  // Detection turned de.json into file.json, since the language was taken from the file name.
  EXPECT_EQ(batch[0].data.file, "file.json");
  EXPECT_EQ(batch[0].data.features, std::vector<std::string>{});
}

TEST_F(UploadFilePreparerTest, parameterValuesByTable) {
  struct Row {
    const char *name;
    void (*change)(config::Upload &);
    const char *expected;
  };
  // Per these rows, "deprecate" is compared case-sensitively: only "none" and "file" print as
  // themselves, and any other value prints "project". "ALL" anywhere in noSourceChanged prints
  // "all languages".
  const Row rows[] = {
      {"deprecate missing alone", [](config::Upload &u) { u.deprecateMissing = true; },
       "  - deprecate missing: project\n"},
      {"deprecate none", [](config::Upload &u) { u.deprecate = "none"; }, "  - deprecate missing: none\n"},
      {"deprecate file", [](config::Upload &u) { u.deprecate = "file"; }, "  - deprecate missing: file\n"},
      {"deprecate other", [](config::Upload &u) { u.deprecate = "File"; }, "  - deprecate missing: project\n"},
      {"no source changed ALL",
       [](config::Upload &u) {
         u.noSourceChanged = {"de", "ALL"};
       },
       "  - no source changed: all languages\n"},
      {"no source changed list",
       [](config::Upload &u) {
         u.noSourceChanged = {"de", "fr"};
       },
       "  - no source changed: de, fr\n"},
      {"flags", [](config::Upload &u) { u.importAsNew = u.forceCurrent = u.forceSource = true; },
       "  - import as new: true\n  - force current: true\n  - force source: true\n"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    config = Config{};
    row.change(config.upload);
    // The printer state is reset for each row, as in SetUp, so every captured output starts alike.
    wasBlank = false;
    // An empty file list throws only after the parameter block, so each row's line is found in
    // lastOutput.
    EXPECT_THROW(prepare({}, false), exceptions::NothingToUploadException);
    EXPECT_NE(lastOutput.find(row.expected), std::string::npos) << lastOutput;
  }
  groups = {"alpha", "beta"};
  EXPECT_THROW(prepare({}, false), exceptions::NothingToUploadException);
  // Groups print separated by spaces, and "(default only)" prints when none are given.
  EXPECT_NE(lastOutput.find("  - groups: alpha beta\n"), std::string::npos);
}

TEST_F(UploadFilePreparerTest, noFoundFilesEndsAfterTheParameters) {
  EXPECT_THROW(prepare({}, false), exceptions::NothingToUploadException);
  EXPECT_TRUE(lastOutput.ends_with("  - folder: proj\n\nProcessing files...\n\nNo files found.\n\n")) << lastOutput;
  // When quiet is set, nothing is printed before the same failure.
  EXPECT_THROW(prepare({}, true), exceptions::NothingToUploadException);
  EXPECT_EQ(lastOutput, "");
}

TEST_F(UploadFilePreparerTest, skippedFilesUseNoAppendId) {
  UploadInput never = rule("en");
  never.conditions = {{"equals:${file},nothing"}};
  // a.json and c.json are kept. b.json fails its condition, and strings.json has no language to
  // detect.
  const auto [batch, out] =
      prepare({found("proj/a.json", rule("en")), found("proj/b.json", never), found("proj/c.json", rule("en")),
               found("proj/strings.json", rule("${autodetectLang}"))},
              false);
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[0].data.appendId, 1);
  // Append ids count only the kept files, so c.json gets 2, not 3.
  EXPECT_EQ(batch[1].data.appendId, 2);
  EXPECT_EQ(batch[1].file->path(), "proj/c.json");
  EXPECT_NE(out.find("b.json\nSkipping; conditions are not satisfied.\n\n"), std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("strings.json\nSkipping; the auto-detection has failed.\n\n")) << out;
}

TEST_F(UploadFilePreparerTest, aFailedDetectionFailsWhenSkippingIsOff) {
  // With skipping off, a failed detection throws instead of being printed as a skip.
  config.upload.skipFailedAutodetection = false;
  EXPECT_THROW(prepare({found("proj/strings.json", rule("${autodetectLang}"))}),
               transforms::TransformAutodetectFailureException);
}

TEST_F(UploadFilePreparerTest, aFixedLanguageNeedsNoDetection) {
  const auto [batch, out] = prepare({found("proj/strings.json", rule("en"))});
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0].data.file, "strings.json");
  EXPECT_EQ(batch[0].data.lang, "en");
}

TEST_F(UploadFilePreparerTest, entryFieldsByTable) {
  // The section's features and type apply only where the input sets none, as in the second row.
  config.upload.features = {"fromSection"};
  config.upload.type = "yaml";
  struct Row {
    const char *name;
    UploadInput input;
    std::vector<std::string> params;
    void (*check)(const models::UploadFile &);
  };
  const auto withFeatures = [] {
    UploadInput input = rule("en");
    // Empty and blank entries are dropped, but "b " keeps its trailing space.
    input.features = std::vector<std::string>{"a", " ", "", "b "};
    return input;
  }();
  const auto withPaths = [](const char *path, const char *file) {
    UploadInput input = rule("en");
    input.path = path;
    input.file = file;
    return input;
  };
  // Per these rows, a leading "./" and trailing slashes are cut from path and file, and "."
  // becomes "". A parameter without a colon has an empty value, and only the first colon splits
  // name from value.
  const Row rows[] = {
      {"features filtered, not trimmed",
       withFeatures,
       {},
       [](const models::UploadFile &e) {
         EXPECT_EQ(e.features, (std::vector<std::string>{"a", "b "}));
       }},
      {"features and type from the section",
       rule("en", std::nullopt),
       {},
       [](const models::UploadFile &e) {
         EXPECT_EQ(e.features, std::vector<std::string>{"fromSection"});
         EXPECT_EQ(e.type, "yaml");
       }},
      {"path cleaned",
       withPaths("./res/", "${file}"),
       {},
       [](const models::UploadFile &e) {
         EXPECT_EQ(e.path, "res");
         EXPECT_EQ(e.file, "x.json");
       }},
      {"path dot",
       withPaths(".", "/a/b/"),
       {},
       [](const models::UploadFile &e) {
         EXPECT_EQ(e.path, "");
         EXPECT_EQ(e.file, "a/b");
       }},
      {"parameters without colon and with several",
       [] {
         UploadInput input = rule("${lang}");
         input.module = "[${flag}]";
         return input;
       }(),
       {"flag", "lang:de:AT"},
       [](const models::UploadFile &e) {
         EXPECT_EQ(e.lang, "de:AT");
         EXPECT_EQ(e.module, "[]");
       }},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    const auto [batch, out] = prepare({found("proj/x.json", row.input)}, true, false, row.params);
    ASSERT_EQ(batch.size(), 1u);
    row.check(batch[0].data);
  }
}

TEST_F(UploadFilePreparerTest, entryChecksFailAfterTheInformationLine) {
  struct Row {
    const char *name;
    UploadInput input;
    const char *message;
  };
  // With the section type blank, an input without its own type has none at all.
  config.upload.type = "";
  const Row rows[] = {
      {"blank lang", rule(" "), "The lang property cannot be empty."},
      {"no type", rule("en", std::nullopt), "The type property cannot be empty - please define type for the file."},
      {"unknown lang", rule("unknown"), "The lang property cannot be `unknown`."},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    wasBlank = false;
    try {
      prepare({found("proj/x.json", row.input)}, false);
      ADD_FAILURE() << "expected UploadException";
    } catch (const exceptions::UploadException &error) {
      EXPECT_EQ(testing_support::messageText(error.message()), row.message);
      // The information line ending in ")" is printed before the check fails.
      EXPECT_TRUE(lastOutput.ends_with(")\n\n")) << lastOutput;
    }
  }
  // Only the exact lowercase "unknown" is rejected; "Unknown" passes.
  const auto [batch, out] = prepare({found("proj/x.json", rule("Unknown", "json"))});
  ASSERT_EQ(batch.size(), 1u);
  EXPECT_EQ(batch[0].data.lang, "Unknown");
}

TEST_F(UploadFilePreparerTest, theSameFileTwiceNeedsForce) {
  const auto file = std::make_shared<const MpFile>("proj/x.json");
  // Both entries share one MpFile object, as when one file is selected by two groups.
  const std::vector<FoundFile> twice = {FoundFile{file, rule("en")}, FoundFile{file, rule("de")}};
  try {
    prepare(twice);
    ADD_FAILURE() << "expected UploadException";
  } catch (const exceptions::UploadException &error) {
    EXPECT_EQ(testing_support::messageText(error.message()),
              "File `proj/x.json` is contained multiple times! Probably, it's contained in more groups.");
  }
  // With force, both entries are kept, with ids 1 and 2, pointing at the same file.
  const auto [batch, out] = prepare(twice, true, true);
  ASSERT_EQ(batch.size(), 2u);
  EXPECT_EQ(batch[1].data.appendId, 2);
  EXPECT_EQ(batch[0].file, batch[1].file);
}

TEST_F(UploadFilePreparerTest, propertyFailuresBecomeUploadExceptions) {
  // The append operation gets two parameters where it expects one, so evaluating `lang` fails.
  config.transformations = {{"bad", "v", {"append:a,b"}}};
  try {
    prepare({found("proj/x.json", rule("${bad}"))});
    ADD_FAILURE() << "expected UploadException";
  } catch (const exceptions::UploadException &error) {
    EXPECT_EQ(testing_support::messageText(error.message()),
              "Error occurred while processing `lang`:" + std::string(28, ' ') +
                  "\nOperation `append` failed with `The operation expects one parameter that "
                  "cannot be empty.` for command line: `append:a,b`");
    EXPECT_FALSE(error.cause());
  }
  // An unknown variable is not wrapped: it surfaces as its own exception type.
  EXPECT_THROW(prepare({found("proj/x.json", rule("${missing}"))}), transforms::TransformUnknownVariableException);
}

TEST_F(UploadFilePreparerTest, informationLineListsRemapAndFeatures) {
  UploadInput input = rule("de");
  input.group = "web";
  input.module = "app";
  // The remap sets type "json", flatten "." and plural "icu", and leaves the other two fields
  // unset.
  input.remap = models::UploadFileRemap{"json", ".", std::nullopt, std::nullopt, "icu"};
  input.features = std::vector<std::string>{"x", "y"};
  const auto [batch, out] = prepare({found("proj/x.json", input)}, false);
  // Only the fields that are set are listed, so the two unset remap fields do not appear.
  EXPECT_NE(out.find("(file: x.json, lang: de, module: app, group: web, type: json, remap.type: json, "
                     "remap.flatten: ., remap.plural: icu, features: x y)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(batch[0].data.remap, input.remap);
  EXPECT_EQ(batch[0].data.group, "web");
}

TEST(UploadFilePreparer, detectionPrefersAnAuthoritativeFolderAndTidiesThePath) {
  struct Row {
    const char *path;
    detector::DetectResult expected;
  };
  // A values-de folder is authoritative: the path loses its "-de", the file keeps its name and the
  // flag is true. Otherwise a language in the file name wins over the folder, and the file becomes
  // file.json. A folder language is dropped from the path.
  const Row rows[] = {
      {"./res/values-de/strings_fr.xml", {"de", "", "", "res/values", "strings_fr.xml", true}},
      {"./locales/en/de.json", {"de", "", "", "locales/en", "file.json", false}},
      {"locales/en/strings.json", {"en", "", "", "locales", "strings.json", false}},
      {"de.json", {"de", "", "", "", "file.json", false}},
      {"x/strings.json", {":autodetect-failed", "", "", ":autodetect-failed", ":autodetect-failed", false}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(UploadFilePreparer::detectFileLanguage(MpFile(row.path)), row.expected);
  }
}

TEST(UploadFilePreparer, automaticVariablesOfAFailedDetection) {
  const MpFile file("./x/strings.json");
  const auto variables = UploadFilePreparer::automaticVariables(file, UploadFilePreparer::detectFileLanguage(file));
  // The leading "./" is gone from path and fullPath. Only autodetectFileWithFallback falls back to
  // the real name after the failed detection.
  const std::map<std::string, std::string> expected = {
      {"file", "strings.json"},
      {"path", "x"},
      {"fullPath", "x/strings.json"},
      {"autodetectSuccess", "false"},
      {"autodetectPath", ":autodetect-failed"},
      {"autodetectFile", ":autodetect-failed"},
      {"autodetectFileWithFallback", "strings.json"},
      {"autodetectLang", ":autodetect-failed"},
  };
  EXPECT_EQ(variables, expected);
}

} // namespace upload_file_preparer_test
} // namespace cli::commands::impl::upload
