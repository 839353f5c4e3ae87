/*
 * Builds a deterministic list of test strings. Fixed edge cases come first, then five very long
 * texts, then random concatenations of table pieces until the requested count is reached.
 */
#pragma once

#include <random>
#include <string>
#include <vector>

// Random and adversarial texts for the robustness tests of the detector, the transformer and the conditions:
// non-ASCII and invalid UTF-8, separators only, "${" runs, long texts. Seeded, so every run sees the same texts.
namespace fuzz {

// The fixed and long cases are always returned, because the filler loop only appends. With count 0
// the result still holds 26 entries: 21 literals and 5 long texts.
inline std::vector<std::string> inputs(std::size_t count) {
  // The NUL piece is built with std::string(1, '\0'), because a "\0" literal converted to
  // std::string would be empty.
  static const std::vector<std::string> pieces{"a",
                                               "Z",
                                               "0",
                                               "9",
                                               "en",
                                               "de",
                                               "DE",
                                               "zh",
                                               "Hant",
                                               "TW",
                                               "419",
                                               "my",
                                               "ast",
                                               "r",
                                               "rUS",
                                               "b+",
                                               "b+sr+Latn",
                                               "values",
                                               "values-",
                                               "-",
                                               "_",
                                               "+",
                                               "#",
                                               ".",
                                               "/",
                                               "\\",
                                               ":",
                                               ",",
                                               ">",
                                               "|",
                                               "!",
                                               "~",
                                               " ",
                                               "\t",
                                               "$",
                                               "${",
                                               "}",
                                               "${v}",
                                               "${x",
                                               "$${v}",
                                               "%comma%",
                                               "%space%",
                                               "%dollar%",
                                               "%bracket%",
                                               "%vbar%",
                                               ".lproj",
                                               "LC_MESSAGES",
                                               "@~",
                                               "~@",
                                               "src/",
                                               "/src/",
                                               "equals",
                                               "startsWith:",
                                               "append:",
                                               "set:",
                                               "detectLang:android",
                                               "formatLang:",
                                               "İ",
                                               "ß",
                                               "ǆ",
                                               "Σ",
                                               "日本",
                                               "😀",
                                               "\u212A",
                                               "\u00A0",
                                               "\u3000",
                                               "\u0301",
                                               "\xFF",
                                               "\xC3",
                                               "\xE2\x82",
                                               "\xED\xA0\x80",
                                               std::string(1, '\0')};
  // std::mt19937's sequence is fixed by the standard, but the uniform distributions below are
  // implementation-defined, so the drawn texts can differ between standard libraries.
  std::mt19937 random(20240611U);
  std::vector<std::string> result{"",       "/",       "\\",
                                  "////",   "\\/\\/",  "----",
                                  "....",   "_._",     "${",
                                  "}",      "$",       ":",
                                  ">",      "%",       "\xFF\xFE\xFD",
                                  "İİİİİİ", "values-", "values-b+",
                                  ".lproj", "b+",      "@~LC_MESSAGES~@"};
  std::string dollars;
  // 5000 unclosed "${" openers, 10000 characters in all.
  for (int i = 0; i < 5000; ++i) {
    dollars += "${";
  }
  result.push_back(dollars);
  // Closes the innermost opener with "v}" and then adds 5000 stray closing braces, so deep nesting
  // and unbalanced braces are both exercised.
  result.push_back(dollars + "v}" + std::string(5000, '}'));
  result.push_back(std::string(20000, '/'));
  // 20000 dashes on each side of a language code make any scanner walk long separator runs before
  // and after the only real token.
  result.push_back(std::string(20000, '-') + "en" + std::string(20000, '-'));
  std::string longMixed;
  // Each repeat is seven characters but nine bytes, since İ and ß take two bytes each in UTF-8, so
  // the text is 18000 bytes.
  for (int i = 0; i < 2000; ++i) {
    longMixed += "İ/en_ß-";
  }
  result.push_back(longMixed);
  // Both ranges are inclusive. A length of 0 gives an empty text, so the empty string can recur
  // among the random entries.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  while (result.size() < count) {
    std::string text;
    for (int n = length(random); n > 0; --n) {
      text += pieces[pick(random)];
    }
    result.push_back(std::move(text));
  }
  return result;
}

} // namespace fuzz
