/*
 * Tests CdnListImpl::printLinks by building DownloadResponse values and comparing the captured
 * stdout. The output is a Metadata block with JSON, JavaScript and TypeScript links, then one
 * block per service file listing a ZIP link and one link per language, then the CDN notes. The
 * cases cover grouping and order, the optional details on the file line, the derived TypeScript
 * link, missing JSON metadata, an empty file list and colour markup.
 */
#include "cli/commands/impl/CdnListImpl.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/Settings.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace cli::commands::impl {
namespace cdn_list_impl_test {

using models::DownloadFile;
using models::DownloadResponse;

const std::string kCdn(settings::kCdnBaseUrl);

// Unlike the file listing's notes, these start with their own separator.
const char *const kNotes = "\n-----\n\n"
                           "Please note:\n"
                           " - data on CDN may be available with delays due to publishing and caching\n"
                           " - data on CDN may not be available for projects published too long ago\n"
                           " - CDN is paid feature; see Online Services in the Parlento marketplace\n";

// Colours are restored to on afterwards, not to their earlier value.
std::string captured(const std::function<void()> &print, bool withColors = false) {
  GLOBAL_USE_COLORS = withColors;
  wasBlank = false;
  ::testing::internal::CaptureStdout();
  print();
  std::string output = ::testing::internal::GetCapturedStdout();
  GLOBAL_USE_COLORS = true;
  return output;
}

// Fills only the fields that grouping and links use; the rest keep their defaults.
DownloadFile entry(std::string serviceFile, std::string cdnUri, std::string language, std::string region = "",
                   std::string script = "") {
  DownloadFile result;
  result.parlentoFile = std::move(serviceFile);
  result.parlentoCdnUri = std::move(cdnUri);
  result.language = std::move(language);
  result.region = std::move(region);
  result.script = std::move(script);
  return result;
}

// The TypeScript path is a parameter because it is derived from the JavaScript one and not stored.
std::string metadata(const std::string &ts) {
  return "\n-----\n\n"
         "Metadata:\n"
         " - JSON: " +
         kCdn +
         "p/meta.json\n"
         " - Javascript: " +
         kCdn +
         "p/meta.js\n"
         " - Typescript: " +
         kCdn + ts + "\n";
}

// Only the JSON and JavaScript metadata are set; the TypeScript link is derived by printLinks.
DownloadResponse withCdn() {
  DownloadResponse project;
  project.projectCdnJson = "p/meta.json";
  project.projectCdnJs = "p/meta.js";
  return project;
}

// Entries for "f-a" and "f-b" alternate. The output shows "f-a" first with its three links in the
// order given, then "f-b". The group's first entry decides the details: "core" from the first
// "f-b" entry is shown, while module "ignored" from a later one is not. The ZIP line also follows
// the first entry: "p/f-a/en/a.json" has four parts, giving "p/f-a/en.zip", while "p/f-b/de.json"
// has three, so "f-b" gets no ZIP line. The leading slash of "/p/f-a/pt-BR/a.json" is kept after
// the base.
TEST(CdnListImpl, groupsInterleavedEntriesByServiceFileInFirstAppearanceOrder) {
  DownloadResponse project = withCdn();
  DownloadFile first = entry("f-a", "p/f-a/en/a.json", "en");
  first.path = "locales";
  first.file = "a.json";
  first.module = "app";
  first.buildType = "debug";
  first.productFlavors = {"free", "play"};
  DownloadFile other = entry("f-b", "p/f-b/de.json", "de");
  other.file = "b.json";
  other.library = "core"; // the first entry of its group decides the details
  DownloadFile otherAgain = entry("f-b", "p/f-b/zh.json", "zh", "TW", "Hant");
  otherAgain.module = "ignored";
  project.files = {first, other, entry("f-a", "p/f-a/sr-Latn/a.json", "sr", "", "Latn"), otherAgain,
                   entry("f-a", "/p/f-a/pt-BR/a.json", "pt", "BR")};
  EXPECT_EQ(captured([&] { CdnListImpl::printLinks(project); }),
            metadata("p/meta.ts") +
                "\n-----\n\n"
                "File: locales/a.json [module: app, build type: debug, flavors: free play]\n"
                " - All files in ZIP: " +
                kCdn +
                "p/f-a/en.zip\n"
                " - en: " +
                kCdn +
                "p/f-a/en/a.json\n"
                " - sr-Latn: " +
                kCdn +
                "p/f-a/sr-Latn/a.json\n"
                " - pt-BR: " +
                kCdn +
                "/p/f-a/pt-BR/a.json\n"
                "\n-----\n\n"
                "File: b.json [library: core]\n"
                " - de: " +
                kCdn +
                "p/f-b/de.json\n"
                " - zh-Hant-TW: " +
                kCdn + "p/f-b/zh.json\n" + kNotes);
}

TEST(CdnListImpl, fileLineDetails) {
  struct Row {
    const char *module;
    const char *library;
    const char *buildType;
    std::vector<std::string> flavors;
    const char *line;
  };
  // Blank values such as " " and "\t" count as absent. The labels always come in the order module,
  // library, build type, flavors, with the flavors joined by spaces.
  const Row rows[] = {{"", "", "", {}, "File: x.json"},
                      {" ", "", "\t", {" "}, "File: x.json"},
                      {"", "", "", {"a", "b"}, "File: x.json [flavors: a b]"},
                      {"m", "l", "", {}, "File: x.json [module: m, library: l]"},
                      {"", "l", "release", {"paid"}, "File: x.json [library: l, build type: release, flavors: paid]"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.line);
    DownloadResponse project = withCdn();
    // "a/b.json" has two parts, so no ZIP line appears in these rows.
    DownloadFile file = entry("f", "a/b.json", "en");
    file.file = "x.json";
    file.module = row.module;
    file.library = row.library;
    file.buildType = row.buildType;
    file.productFlavors = row.flavors;
    project.files = {file};
    EXPECT_EQ(captured([&] { CdnListImpl::printLinks(project); }),
              metadata("p/meta.ts") + "\n-----\n\n" + row.line + "\n - en: " + kCdn + "a/b.json\n" + kNotes);
  }
}

TEST(CdnListImpl, typeScriptLinkFollowsTheJavaScriptPath) {
  struct Row {
    const char *js;
    std::string expected;
  };
  const Row rows[] = {
      {"p/meta.js", " - Javascript: " + kCdn + "p/meta.js\n - Typescript: " + kCdn + "p/meta.ts\n"},
      {"p.js/meta.js", " - Javascript: " + kCdn + "p.js/meta.js\n - Typescript: " + kCdn + "p.js/meta.ts\n"},
      {"p/meta", " - Javascript: " + kCdn + "p/meta\n - Typescript: " + kCdn + "p/meta.ts\n"},
      {"", " - Javascript: " + kCdn + "\n - Typescript: " + kCdn + ".ts\n"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.js);
    DownloadResponse project = withCdn();
    project.projectCdnJs = row.js;
    // With no files the output ends after the TypeScript link: no file blocks and no notes.
    EXPECT_EQ(captured([&] { CdnListImpl::printLinks(project); }),
              "\n-----\n\nMetadata:\n - JSON: " + kCdn + "p/meta.json\n" + row.expected);
  }
}

// Without the JSON metadata only the warning is printed, even though a JavaScript path and a file
// are set.
TEST(CdnListImpl, withoutJsonMetadataOnlyTheWarningIsPrinted) {
  DownloadResponse project;
  project.projectCdnJs = "p/meta.js";
  project.files = {entry("f", "a/b/c/d.json", "en")};
  EXPECT_EQ(captured([&] { CdnListImpl::printLinks(project); }),
            "\nThere are not CDN data available; please re-publish your project.\n");
}

TEST(CdnListImpl, anEmptyFileListPrintsTheMetadataWithoutNotes) {
  EXPECT_EQ(captured([&] { CdnListImpl::printLinks(withCdn()); }), metadata("p/meta.ts"));
}

TEST(CdnListImpl, coloursMarkLabelsAndTheFileName) {
  const Colors &c = colors();
  DownloadResponse project = withCdn();
  // Region "AT" makes the language label "de-AT", and the four-part path yields the ZIP link
  // "a/b/c.zip".
  DownloadFile file = entry("f", "a/b/c/d.json", "de", "AT");
  file.path = "l";
  file.file = "x.json";
  file.module = "app";
  project.files = {file};
  const std::string output = captured([&] { CdnListImpl::printLinks(project); }, true);
  // The Metadata heading is bold and yellow, the file name cyan and bold, and the labels magenta,
  // each followed by a reset.
  EXPECT_NE(output.find(c.BOLD + c.YELLOW + "Metadata:" + c.RESET + "\n"), std::string::npos);
  EXPECT_NE(output.find("File: " + c.CYAN + c.BOLD + "l/x.json" + c.RESET + " [" + c.MAGENTA + "module:" + c.RESET +
                        " app]\n"),
            std::string::npos);
  EXPECT_NE(output.find(" - " + c.MAGENTA + "All files in ZIP:" + c.RESET + " " + kCdn + "a/b/c.zip\n"),
            std::string::npos);
  EXPECT_NE(output.find(" - " + c.MAGENTA + "de-AT:" + c.RESET + " " + kCdn + "a/b/c/d.json\n"), std::string::npos);
}

} // namespace cdn_list_impl_test
} // namespace cli::commands::impl
