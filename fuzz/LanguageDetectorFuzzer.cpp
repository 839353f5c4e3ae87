// Runs the language detector and the file-pattern conversion over any text. The first line is a file
// pattern, the rest a path. The detector must never throw, and what it returns must have the documented
// form. The pattern must convert to a regular expression that compiles whenever the pattern is valid UTF-8,
// and that expression must match the pattern's own text with each "?" replaced by a letter and each "*"
// dropped, unless the match passes the engine's limits; the path is matched too.
#include "FuzzCheck.hpp"
#include "cli/detector/LanguageDetector.hpp"
#include "cli/platform/Regex.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/tools/Paths.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace cli;
namespace unicode = platform::unicode;

namespace {

bool isValidUtf8(std::string_view text) {
  // decode marks each byte outside a valid sequence with a code point in U+DC80..U+DCFF.
  const std::u32string decoded = unicode::decode(text);
  return std::none_of(decoded.begin(), decoded.end(), [](char32_t c) { return c >= 0xDC80 && c <= 0xDCFF; });
}

bool isAsciiLowerOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool isAsciiUpperOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

void checkDetection(std::string_view input, bool isFile) {
  const std::optional<detector::DetectResult> result =
      detector::LanguageDetector::instance().detectLanguage(input, isFile);
  if (!result) {
    return;
  }
  FUZZ_CHECK(!result->language.empty());
  FUZZ_CHECK(std::all_of(result->language.begin(), result->language.end(), isAsciiLowerOrDigit));
  // A region piece of white space ("values-pt-r" and two blanks) counts as no region, but is kept as found.
  FUZZ_CHECK(unicode::isBlank(result->region) ||
             std::all_of(result->region.begin(), result->region.end(), isAsciiUpperOrDigit));
  if (!result->script.empty()) {
    FUZZ_CHECK(result->script == unicode::toTitleCaseWord(result->script));
  }
  FUZZ_CHECK(isFile ? result->path.empty() : result->file.empty());
}

void checkPattern(std::string_view pattern, std::string_view path) {
  const std::string expression = tools::convertToWildcardRegex(pattern);
  std::optional<platform::Regex> regex;
  try {
    regex.emplace(expression);
  } catch (const platform::RegexException &) {
    FUZZ_CHECK(!isValidUtf8(pattern));
    return;
  }
  std::string literal;
  for (const char c : pattern) {
    if (c == '?') {
      literal.push_back('x');
    } else if (c == '\\') {
      literal.push_back('/');
    } else if (c != '*') {
      literal.push_back(c);
    }
  }
  try {
    FUZZ_CHECK(regex->matches(literal));
    (void)regex->matches(path);
  } catch (const platform::RegexException &) {
    // Runs of "*" against a long path can pass the engine's backtracking limit; the program reports that
    // to the user as a failed match of the pattern.
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const std::size_t newline = text.find('\n');
  const std::string_view pattern = text.substr(0, newline);
  const std::string_view path = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);

  checkDetection(path, false);
  checkDetection(path, true);
  checkDetection(pattern, true);
  checkPattern(pattern, path);
  return 0;
}
