/*
 * Checks how PrintTools turns an upload entry or a project file into the comma-separated
 * "key=value" description used in messages. Each case builds a models entry, calls getFileConfig
 * with the WithLang switch (and WithGroupAndFeatures for uploads), then compares the builder's
 * str() text. The cases fix the order of items, which items each switch drops, that blank values
 * vanish while padded ones stay as written, and that list values are joined with single blanks.
 */
#include "cli/validations/PrintTools.hpp"

#include <gtest/gtest.h>

namespace cli::validations {
namespace print_tools_test {

using models::DownloadFile;
using models::UploadFile;

// Fills only type, lang and file, so each row shows just the items it sets; the fields left at
// their defaults do not appear in the expected texts.
UploadFile entry(const char *type, const char *lang, const char *file) {
  UploadFile entry;
  entry.type = type;
  entry.lang = lang;
  entry.file = file;
  return entry;
}

TEST(PrintTools, describesUploadEntries) {
  UploadFile web;
  web.type = "json";
  web.features = std::vector<std::string>{"one", "two"};
  web.group = "web";
  UploadFile full = entry("android", "de", "strings.xml");
  full.appendId = 4;
  full.features = std::vector<std::string>{"f"};
  full.group = "g";
  full.buildType = "debug";
  full.productFlavors = "free arm";
  full.module = "app";
  full.library = "lib";
  full.path = "res";
  // The remap's type is "json", yet the expected text for this entry says type=android, so the
  // description reads the entry's own type and not the remap's.
  full.remap = UploadFile::Remap{"json", {}, {}, {}, {}};
  UploadFile blank;
  // A lang and a path made only of blanks both drop out: the "all blank" row expects an empty
  // string.
  blank.lang = " ";
  blank.path = "  ";
  UploadFile padded;
  padded.path = " res ";

  // Each row pairs one entry with both switches; name goes to SCOPED_TRACE so a failing row is
  // reported by its name.
  struct Row {
    const char *name;
    UploadFile file;
    WithLang withLang;
    WithGroupAndFeatures withGroup;
    const char *expected;
  };
  const Row rows[] = {
      {"inherited with lang", entry("android", "inherited", "strings.xml"), WithLang::Yes, WithGroupAndFeatures::No,
       "lang=app's source language (inherited), file=strings.xml, type=android"},
      {"case-sensitive inherited", entry("android", "Inherited", "strings.xml"), WithLang::Yes,
       WithGroupAndFeatures::No, "lang=Inherited, file=strings.xml, type=android"},
      {"inherited without lang", entry("android", "inherited", "strings.xml"), WithLang::No, WithGroupAndFeatures::Yes,
       "file=strings.xml, type=android"},
      {"group and features", web, WithLang::No, WithGroupAndFeatures::Yes, "group=web, type=json, features=one two"},
      {"without group and features", web, WithLang::No, WithGroupAndFeatures::No, "type=json"},
      {"every item in order; remap type not used", full, WithLang::Yes, WithGroupAndFeatures::Yes,
       "lang=de, path=res, file=strings.xml, module=app, library=lib, buildType=debug, productFlavors=free arm, "
       "group=g, type=android, features=f"},
      {"all blank", blank, WithLang::Yes, WithGroupAndFeatures::Yes, ""},
      {"blanks around a value stay", padded, WithLang::No, WithGroupAndFeatures::No, "path= res "},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PrintTools::getFileConfig(row.file, row.withLang, row.withGroup).str(), row.expected);
  }
}

TEST(PrintTools, describesProjectFiles) {
  DownloadFile file;
  file.language = "zh";
  file.region = "TW";
  file.script = "Hant";
  file.path = "res";
  file.file = "strings.xml";
  file.productFlavors = {"free", "arm"};
  // Only the first of several types is shown: {"android", "json"} gives type=android.
  file.types = {"android", "json"};
  EXPECT_EQ(PrintTools::getFileConfig(file, WithLang::Yes).str(),
            "lang=zh-Hant-TW, path=res, file=strings.xml, productFlavors=free arm, type=android");
  EXPECT_EQ(PrintTools::getFileConfig(file, WithLang::No).str(),
            "path=res, file=strings.xml, productFlavors=free arm, type=android");

  // With no types at all, the type item is left out rather than printed empty.
  file.types.clear();
  EXPECT_EQ(PrintTools::getFileConfig(file, WithLang::No).str(), "path=res, file=strings.xml, productFlavors=free arm");

  // Every entry is joined, an empty first one too: the value then starts with the separating blank.
  file.productFlavors = {"", "free"};
  EXPECT_EQ(PrintTools::getFileConfig(file, WithLang::No).str(), "path=res, file=strings.xml, productFlavors= free");
}

TEST(PrintTools, joinsEveryFeatureOfAnUploadEntry) {
  UploadFile file;
  // Empty features are still joined: "", "nested", "" gives " nested ", with a blank on each side
  // of the one real value.
  file.features = std::vector<std::string>{"", "nested", ""};
  EXPECT_EQ(PrintTools::getFileConfig(file, WithLang::No, WithGroupAndFeatures::Yes).str(), "features= nested ");
}

TEST(PrintTools, buildFileConfigReturnsWhatTheBlockAppended) {
  // An empty block yields an empty string; pairs appended in the block are joined with ", " in
  // call order.
  EXPECT_EQ(PrintTools::buildFileConfig([](ConfigStringBuilder &) {}).str(), "");
  EXPECT_EQ(PrintTools::buildFileConfig([](ConfigStringBuilder &builder) {
              builder.append("k", "v");
              builder.append("l", "w");
            }).str(),
            "k=v, l=w");
}

} // namespace print_tools_test
} // namespace cli::validations
