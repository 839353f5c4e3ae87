/*
 * Tests for SuffixLangParser: parseGenericLanguage accepts only a canonically cased language code
 * and returns its canonical form, and extractLangFromFileName takes the language from the last
 * separated pieces of a file name, or "unknown".
 */
#include "cli/transforms/tools/SuffixLangParser.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace suffix_lang_parser_test {

using cli::transforms::tools::SuffixLangParser;

TEST(SuffixLangParser, parseGenericLanguageAcceptsCanonicalCase) {
  struct Row {
    std::string code;
    std::optional<std::string> expected;
  };
  const Row rows[] = {
      {"en", "en"},
      {"en-US", "en-US"},
      {"zh-Hant-TW", "zh-Hant-TW"},
      {"sr-RS-Latn", "sr-Latn-RS"},
      {"es-419", "es-419"},
      {"en-us", "en"},
      {"en-", "en"},
      {"en-US-GB", "en-GB"},
      {"en-1234", "en-1234"},
      {"ast", "ast"},
      {"EN-US", std::nullopt},
      {"En", std::nullopt},
      {"english", std::nullopt},
      {"e", std::nullopt},
      {"", std::nullopt},
      {"en-US-Latn-x", std::nullopt},
      {"ñu-ÑÑ", "ñu-ÑÑ"}, // lengths count characters
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(SuffixLangParser::instance().parseGenericLanguage(row.code), row.expected);
  }
}

TEST(SuffixLangParser, extractLangFromFileNameTakesTheLastPieces) {
  struct Row {
    std::string name;
    std::string expected;
  };
  const Row rows[] = {
      {"strings_de", "de"},
      {"messages-en-US", "en-US"},
      {"app_zh_Hant_TW", "zh-Hant-TW"},
      {"values-b+sr+Latn", "sr-Latn"},
      {"file-DE", "unknown"},
      {"report-01", "unknown"},
      {"README", "unknown"},
      {"strings", "unknown"},
      {"", "unknown"},
      {"de", "de"},
      {"x_pt_BR", "pt-BR"},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SuffixLangParser::instance().extractLangFromFileName(row.name), row.expected);
  }
}

} // namespace suffix_lang_parser_test
