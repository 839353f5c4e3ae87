/*
 * Tests fileToVariables, which turns one download entry, the source language and a list of
 * parameters into the ordered variables used in download paths. The cases cover the language code
 * forms, the path and file parts, list, number and flag values, the order of the built-in names
 * and how parameters add or replace entries.
 */
#include "cli/commands/impl/download/PathVariables.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cli::commands::impl::download {
namespace path_variables_test {

// Only language, file and path are set, so other variables keep their empty defaults unless a test
// sets more.
models::DownloadFile entry(std::string language, std::string region, std::string script) {
  models::DownloadFile file;
  file.language = std::move(language);
  file.region = std::move(region);
  file.script = std::move(script);
  file.file = "strings.xml";
  file.path = "/res/values/";
  return file;
}

// A missing name yields a readable <missing name> value, so a failed comparison names the variable
// instead of dereferencing null.
std::string value(const Variables &variables, std::string_view name) {
  const std::string *found = variables.find(name);
  return found ? *found : "<missing " + std::string(name) + ">";
}

TEST(PathVariables, languageFormsFollowRegionAndScript) {
  const char *const names[] = {
      "lang",           "language",       "langLsrDash",       "langIosStrings",    "langAndroidResNoScript",
      "langAndroidRes", "langAndroidBcp", "langLrsUnderscore", "langLsrUnderscore", "langLrsDash",
      "iosLprojFolder"};
  struct Row {
    models::DownloadFile file;
    std::vector<std::string> values;
  };
  // A blank region or script counts as absent; codes are normalised to a lower-case language and
  // an upper-case region, as PT with br gives pt-BR; langAndroidResNoScript drops the script,
  // zh-Hant giving zh, while langAndroidRes switches to the b+ form once a script is present.
  const Row rows[] = {
      {entry("en", "", ""), {"en", "en", "en", "en", "en", "en", "b+en", "en", "en", "en", "en.lproj"}},
      {entry("en", "US", ""),
       {"en-US", "en-US", "en-US", "en_US", "en-rUS", "en-rUS", "b+en+US", "en_US", "en_US", "en-US", "en-US.lproj"}},
      {entry("zh", "", "Hant"),
       {"zh-Hant", "zh-Hant", "zh-Hant", "zh-Hant", "zh", "b+zh+Hant", "b+zh+Hant", "zh_Hant", "zh_Hant", "zh-Hant",
        "zh-Hant.lproj"}},
      {entry("sr", "RS", "Latn"),
       {"sr-Latn-RS", "sr-Latn-RS", "sr-Latn-RS", "sr-Latn_RS", "sr-rRS", "b+sr+Latn+RS", "b+sr+Latn+RS", "sr_RS_Latn",
        "sr_Latn_RS", "sr-RS-Latn", "sr-Latn-RS.lproj"}},
      {entry("PT", "br", ""),
       {"pt-BR", "pt-BR", "pt-BR", "pt_BR", "pt-rBR", "pt-rBR", "b+pt+BR", "pt_BR", "pt_BR", "pt-BR", "pt-BR.lproj"}},
      {entry("de", "  ", " "), {"de", "de", "de", "de", "de", "de", "b+de", "de", "de", "de", "de.lproj"}},
  };
  // For sr with RS and Latn the names spell the part order: Lrs puts region before script,
  // sr_RS_Latn, Lsr puts script first, sr_Latn_RS, and langIosStrings joins only the region with
  // an underscore, sr-Latn_RS.
  for (const Row &row : rows) {
    SCOPED_TRACE(row.file.language + "/" + row.file.region + "/" + row.file.script);
    const Variables variables = fileToVariables(row.file, "en", {});
    for (std::size_t index = 0; index < row.values.size(); ++index) {
      EXPECT_EQ(value(variables, names[index]), row.values[index]) << names[index];
    }
  }
  // languageCode and regionCode keep the entry's own casing, unlike the normalised forms.
  const Variables raw = fileToVariables(entry("PT", "br", ""), "en", {});
  EXPECT_EQ(value(raw, "languageCode"), "PT");
  EXPECT_EQ(value(raw, "regionCode"), "br");
}

TEST(PathVariables, pathAndFileVariables) {
  struct Row {
    const char *path;
    const char *file;
    std::vector<std::string> values; // path, file, fileWithoutExt, fileExt, fullPath, fullPathWithoutExt
  };
  // Slashes around path are dropped; the extension is what follows the last dot, so app.en.json
  // splits into app.en and json and a name without a dot has an empty extension; .env has an empty
  // name and extension env; for /inner.po/ the file parts keep the slashes, but fullPath joins
  // without them.
  const Row rows[] = {
      {"/res/values/",
       "strings.xml",
       {"res/values", "strings.xml", "strings", "xml", "res/values/strings.xml", "res/values/strings"}},
      {"", "strings.xml", {"", "strings.xml", "strings", "xml", "strings.xml", "strings"}},
      {"a", "Makefile", {"a", "Makefile", "Makefile", "", "a/Makefile", "a/Makefile"}},
      {"a", "app.en.json", {"a", "app.en.json", "app.en", "json", "a/app.en.json", "a/app.en"}},
      {"", ".env", {"", ".env", "", "env", ".env", ""}},
      {"x", "/inner.po/", {"x", "/inner.po/", "/inner", "po/", "x/inner.po", "x/inner"}},
  };
  const char *const names[] = {"path", "file", "fileWithoutExt", "fileExt", "fullPath", "fullPathWithoutExt"};
  for (const Row &row : rows) {
    SCOPED_TRACE(std::string(row.path) + " | " + row.file);
    models::DownloadFile file = entry("en", "", "");
    file.path = row.path;
    file.file = row.file;
    const Variables variables = fileToVariables(file, "en", {});
    for (std::size_t index = 0; index < row.values.size(); ++index) {
      EXPECT_EQ(value(variables, names[index]), row.values[index]) << names[index];
    }
  }
}

TEST(PathVariables, listsNumbersAndTheFixedOrder) {
  models::DownloadFile file = entry("ar", "", "");
  file.groups = {"web", "ios"};
  file.types = {"json", "xml"};
  file.productFlavors = {"free", "dimension:paid"};
  file.buildType = "debug";
  file.langRtl = true;
  file.langParlentoId = -1;
  file.module = "app";
  file.library = "lib";
  // The source language passed here is what sourceLang reports.
  const Variables variables = fileToVariables(file, "en-US", {});
  std::vector<std::string> order;
  for (const auto &[name, unused] : variables) {
    order.push_back(name);
  }
  // There are 32 built-in names, and they come in this order.
  EXPECT_EQ(order, (std::vector<std::string>{"path",
                                             "file",
                                             "fileWithoutExt",
                                             "fileExt",
                                             "fullPath",
                                             "fullPathWithoutExt",
                                             "groups",
                                             "module",
                                             "library",
                                             "buildType",
                                             "types",
                                             "productFlavors",
                                             "languageCode",
                                             "regionCode",
                                             "scriptCode",
                                             "langName",
                                             "langNameEn",
                                             "langRtl",
                                             "langParlentoId",
                                             "sourceLang",
                                             "lang",
                                             "language",
                                             "langIosStrings",
                                             "langAndroidResNoScript",
                                             "langAndroidRes",
                                             "langAndroidBcp",
                                             "langLrsUnderscore",
                                             "langLsrUnderscore",
                                             "langLrsDash",
                                             "langLsrDash",
                                             "iosLprojFolder",
                                             "androidFlavoredFolder"}));
  EXPECT_EQ(value(variables, "groups"), "web ios");
  EXPECT_EQ(value(variables, "types"), "json xml");
  // Lists are joined by spaces, and a product flavor written with a dimension keeps only the part
  // after the colon.
  EXPECT_EQ(value(variables, "productFlavors"), "free paid");
  // androidFlavoredFolder joins the flavors and the build type in camel case, free, paid and debug
  // giving freePaidDebug; with none of them it is main.
  EXPECT_EQ(value(variables, "androidFlavoredFolder"), "freePaidDebug");
  EXPECT_EQ(value(variables, "langRtl"), "true");
  EXPECT_EQ(value(variables, "langParlentoId"), "-1");
  EXPECT_EQ(value(variables, "sourceLang"), "en-US");
  EXPECT_EQ(value(fileToVariables(entry("en", "", ""), "en", {}), "androidFlavoredFolder"), "main");
}

TEST(PathVariables, parametersFollowTheVariables) {
  // The 32 built-ins plus three new names give 35: a parameter splits at its first colon, one
  // without a colon gets an empty value, a repeated name keeps one entry with the last value, and
  // a built-in name such as lang is replaced in place at index 20 rather than appended.
  const Variables variables = fileToVariables(entry("en", "", ""), "en", {"a:b:c", "flag", "x:1", "x:2", "lang:xx"});
  ASSERT_EQ(variables.size(), 35u);
  const auto &entries = variables.entries();
  EXPECT_EQ(entries[32], (Variables::Entry{"a", "b:c"}));
  EXPECT_EQ(entries[33], (Variables::Entry{"flag", ""}));
  EXPECT_EQ(entries[34], (Variables::Entry{"x", "2"}));
  EXPECT_EQ(entries[20], (Variables::Entry{"lang", "xx"}));
}

} // namespace path_variables_test
} // namespace cli::commands::impl::download
