/*
 * Checks the free functions that build CDN links: the base URL, the TypeScript path derived from
 * the JavaScript one, the ZIP path derived from a file's CDN path, and the language code built
 * from a file's language, region and script. Each is a table of inputs and expected results.
 */
#include "cli/commands/impl/listing/CdnLinks.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace cli::commands::impl::listing {
namespace cdn_links_test {

// A base ending in exactly one slash lets a relative path be appended directly.
TEST(CdnLinks, baseEndsInOneSlash) {
  const std::string base = cdnBase();
  ASSERT_FALSE(base.empty());
  EXPECT_EQ(base.back(), '/');
  EXPECT_NE(base.substr(base.size() - 2), "//");
}

TEST(CdnLinks, typeScriptPathReplacesTheLastJsExtension) {
  struct Row {
    const char *js;
    const char *ts;
  };
  // The cut is at the last ".js", even inside ".json"; with no ".js", ".ts" is appended, so an
  // empty path gives ".ts".
  const Row rows[] = {{"meta/project.js", "meta/project.ts"},
                      {"meta.js/project.js", "meta.js/project.ts"},
                      {"meta/project.json", "meta/project.ts"}, // the cut is at ".js", wherever it stands
                      {"meta/project", "meta/project.ts"},
                      {"", ".ts"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.js);
    EXPECT_EQ(typeScriptPath(row.js), row.ts);
  }
}

TEST(CdnLinks, zipPathTakesTheFirstThreePartsOfFourOrMore) {
  struct Row {
    const char *uri;
    std::optional<std::string> zip;
  };
  // Parts are split on "/" and empty parts count: "/b/c/d.json" has four, with an empty first one,
  // and "a/b/c/" has an empty fourth one. Fewer than four parts give no ZIP.
  const Row rows[] = {{"a/b/c/d.json", "a/b/c.zip"},
                      {"a/b/c/d/e/f.json", "a/b/c.zip"},
                      {"a/b/c.json", std::nullopt},
                      {"a.json", std::nullopt},
                      {"", std::nullopt},
                      {"/b/c/d.json", "/b/c.zip"},
                      {"a//c/d", "a//c.zip"},
                      {"a/b/c/", "a/b/c.zip"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.uri);
    EXPECT_EQ(zipPath(row.uri), row.zip);
  }
}

TEST(CdnLinks, languageCodeJoinsTheGivenParts) {
  struct Row {
    const char *language;
    const char *region;
    const char *script;
    const char *code;
  };
  // The language is lowercased, the script title-cased and the region uppercased, in the order
  // language, script, region; empty parts are left out, so "sr" with "Latn" gives "sr-Latn".
  const Row rows[] = {{"de", "", "", "de"},
                      {"pt", "BR", "", "pt-BR"},
                      {"sr", "", "Latn", "sr-Latn"},
                      {"zh", "TW", "Hant", "zh-Hant-TW"},
                      {"ZH", "tw", "hANT", "zh-Hant-TW"}};
  for (const Row &row : rows) {
    SCOPED_TRACE(row.code);
    models::DownloadFile file;
    file.language = row.language;
    file.region = row.region;
    file.script = row.script;
    EXPECT_EQ(languageCode(file), row.code);
  }
}

} // namespace cdn_links_test
} // namespace cli::commands::impl::listing
