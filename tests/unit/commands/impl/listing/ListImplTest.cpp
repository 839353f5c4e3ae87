/*
 * Checks the text ListImpl prints for a project download listing: a project block, one block per
 * file and closing notes, each block after a dashed separator. project() builds a reply with one
 * fully described file and one bare file; each test varies it and compares the captured stdout.
 * Expected CDN links are built from settings::kCdnBaseUrl, so they follow that setting.
 */
#include "cli/commands/impl/ListImpl.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/Settings.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace cli::commands::impl {
namespace list_impl_test {

using models::DownloadFile;
using models::DownloadResponse;

const std::string kCdn(settings::kCdnBaseUrl);

// Colours are set as asked and wasBlank is cleared before capturing; colours are switched back on
// afterwards.
std::string captured(const std::function<void()> &print, bool withColors = false) {
  GLOBAL_USE_COLORS = withColors;
  wasBlank = false;
  ::testing::internal::CaptureStdout();
  print();
  std::string output = ::testing::internal::GetCapturedStdout();
  GLOBAL_USE_COLORS = true;
  return output;
}

DownloadFile entry(std::string file, std::string language, std::string region, std::string script) {
  DownloadFile result;
  result.file = std::move(file);
  result.language = std::move(language);
  result.region = std::move(region);
  result.script = std::move(script);
  return result;
}

// The first file fills every optional field, with several types, flavours and groups to show that
// they are joined with spaces. The second file has only a name, a language and a CDN path, so its
// path line shows (empty).
DownloadResponse project() {
  DownloadResponse result;
  result.projectUrl = "/projects/shop";
  result.baseLang = "en-US";
  DownloadFile strings = entry("strings.xml", "zh", "TW", "Hant");
  strings.parlentoCdnUri = "p1/f1/zh-Hant-TW/strings.xml";
  strings.path = "app/src/main/res/values-zh";
  strings.types = {"android", "xml"};
  strings.module = "app";
  strings.library = "core";
  strings.buildType = "debug";
  strings.productFlavors = {"free", "play"};
  strings.groups = {"mobile", "tv"};
  DownloadFile bare = entry("bare.json", "de", "", "");
  bare.parlentoCdnUri = "p1/f2/de/bare.json";
  result.files = {strings, bare};
  return result;
}

// Expected, from this API base: the web URL swaps the api host prefix for app and drops /cli
// before adding projectUrl. The TypeScript link is the JavaScript one with .js replaced by .ts.
// The language tag joins language, script and region as zh-Hant-TW, or is just de when the other
// two are blank.
TEST(ListImpl, printsTheProjectAndEveryFileWithItsDetails) {
  DownloadResponse withCdn = project();
  withCdn.projectCdnJson = "p1/meta.json";
  withCdn.projectCdnJs = "p1/meta.js";
  EXPECT_EQ(captured([&] { ListImpl::printListing("https://api.parlento.example/cli", withCdn); }),
            "\n-----\n\n"
            "Project Information:\n"
            " - URL: https://app.parlento.example/projects/shop\n"
            " - CDN meta in JSON: " +
                kCdn +
                "p1/meta.json\n"
                " - CDN meta in JavaScript: " +
                kCdn +
                "p1/meta.js\n"
                " - CDN meta in TypeScript: " +
                kCdn +
                "p1/meta.ts\n"
                " - Source Language: en-US\n"
                "\n-----\n\n"
                "File: strings.xml [zh-Hant-TW]\n"
                " - CDN: " +
                kCdn +
                "p1/f1/zh-Hant-TW/strings.xml\n"
                " - path: app/src/main/res/values-zh\n"
                " - type: android xml\n"
                " - module: app\n"
                " - library: core\n"
                " - build type: debug\n"
                " - product flavors: free play\n"
                " - groups: mobile tv\n"
                "\n-----\n\n"
                "File: bare.json [de]\n"
                " - CDN: " +
                kCdn +
                "p1/f2/de/bare.json\n"
                " - path: (empty)\n"
                "\n-----\n\n"
                "Please note:\n"
                " - data on CDN may be available with delays due to publishing and caching\n"
                " - data on CDN may not be available for projects published too long ago\n"
                " - CDN is paid feature; see Online Services in the Parlento marketplace\n");
}

// With no JSON metadata, file blocks lose their CDN line and the notes are dropped, while the
// project block still shows JavaScript and TypeScript links; here .ts is appended because the path
// has no .js ending. An empty type, empty flavours and groups and a blank module print nothing.
TEST(ListImpl, withoutJsonMetadataNoFileGetsACdnLinkAndNoNotesFollow) {
  DownloadResponse jsOnly = project();
  jsOnly.projectCdnJs = "meta/project";
  // Keeps only strings.xml.
  jsOnly.files.resize(1);
  jsOnly.files[0].types = {""};
  jsOnly.files[0].productFlavors = {};
  jsOnly.files[0].groups = {};
  jsOnly.files[0].module = " ";
  EXPECT_EQ(captured([&] { ListImpl::printListing("http://127.0.0.1:8080/cli", jsOnly); }),
            "\n-----\n\n"
            "Project Information:\n"
            " - URL: http://127.0.0.1:8080/projects/shop\n"
            " - CDN meta in JavaScript: " +
                kCdn +
                "meta/project\n"
                " - CDN meta in TypeScript: " +
                kCdn +
                "meta/project.ts\n"
                " - Source Language: en-US\n"
                "\n-----\n\n"
                "File: strings.xml [zh-Hant-TW]\n"
                " - path: app/src/main/res/values-zh\n"
                " - library: core\n"
                " - build type: debug\n");
}

// With no files, nothing follows the project block: no separator and no notes, even though JSON
// metadata is present.
TEST(ListImpl, aProjectWithoutFilesPrintsTheProjectBlockOnly) {
  DownloadResponse empty = project();
  empty.files.clear();
  empty.projectCdnJson = "p1/meta.json";
  EXPECT_EQ(captured([&] { ListImpl::printListing("https://api.parlento.example/cli", empty); }),
            "\n-----\n\n"
            "Project Information:\n"
            " - URL: https://app.parlento.example/projects/shop\n"
            " - CDN meta in JSON: " +
                kCdn +
                "p1/meta.json\n"
                " - Source Language: en-US\n");
}

// Only fragments are searched for, so layout changes elsewhere do not affect this test. Colour
// codes wrap the heading, the file name and each detail label, but not the values.
TEST(ListImpl, coloursWrapTheLabelsAndTheFileName) {
  const Colors &c = colors();
  DownloadResponse one = project();
  one.files.resize(1);
  const std::string output = captured([&] { ListImpl::printListing("https://api.parlento.example/cli", one); }, true);
  EXPECT_NE(output.find(c.BOLD + c.YELLOW + "Project Information:" + c.RESET + "\n"), std::string::npos);
  EXPECT_NE(output.find("File: " + c.CYAN + c.BOLD + "strings.xml" + c.RESET + " [zh-Hant-TW]\n"), std::string::npos);
  EXPECT_NE(output.find(" - " + c.MAGENTA + "build type:" + c.RESET + " debug\n"), std::string::npos);
}

// Skip omits a value that is empty or only whitespace; ShowEmpty prints such a value as (empty). A
// non-blank value prints the same way in both modes.
TEST(ListImpl, printNonEmptySkipsOrShowsBlankValues) {
  struct Row {
    const char *value;
    ListImpl::BlankValue blank;
    const char *printed;
  };
  const Row rows[] = {{"x", ListImpl::BlankValue::Skip, " - label: x\n"},
                      {"x", ListImpl::BlankValue::ShowEmpty, " - label: x\n"},
                      {"", ListImpl::BlankValue::Skip, ""},
                      {"  ", ListImpl::BlankValue::Skip, ""},
                      {"", ListImpl::BlankValue::ShowEmpty, " - label: (empty)\n"},
                      {" \t", ListImpl::BlankValue::ShowEmpty, " - label: (empty)\n"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string("[") + row.value + "]");
    EXPECT_EQ(captured([&] { ListImpl::printNonEmpty("label", row.value, row.blank); }), row.printed);
  }
}

} // namespace list_impl_test
} // namespace cli::commands::impl
