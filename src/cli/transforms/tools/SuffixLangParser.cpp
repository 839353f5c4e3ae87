/*
 * Recognises canonical language codes. parseGenericLanguage checks up to three dash-separated
 * pieces and rebuilds them as language, script, region. extractLangFromFileName normalises
 * separators and tries the last three, two and one pieces of a name with it, returning the first
 * code that parses.
 */
#include "cli/transforms/tools/SuffixLangParser.hpp"

#include "cli/platform/Unicode.hpp"

#include <vector>

namespace cli::transforms::tools {

namespace unicode = platform::unicode;

namespace {

// True for text that upper-casing leaves unchanged: capitals, digits and punctuation.
bool isUpperInvariant(std::string_view text) { return unicode::toUpperCase(text) == text; }

} // namespace

const SuffixLangParser &SuffixLangParser::instance() {
  static const SuffixLangParser parser;
  return parser;
}

std::optional<std::string> SuffixLangParser::parseGenericLanguage(std::string_view code) const {
  const std::vector<std::string> pieces = unicode::split(code, "-");
  if (pieces.size() > 3) {
    return std::nullopt;
  }
  const std::string &language = pieces[0];
  const std::size_t languageLength = unicode::length(language);
  // The language must have 2 or 3 characters and already be lower case: "en" passes, "EN" and
  // "engl" fail.
  if (languageLength < 2 || languageLength > 3 || unicode::toLowerCase(language) != language) {
    return std::nullopt;
  }
  std::optional<std::string> script;
  std::optional<std::string> region;
  for (std::size_t index = 1; index < pieces.size(); ++index) {
    const std::string &piece = pieces[index];
    const std::size_t length = unicode::length(piece);
    // A title-case check: "Latn" passes and "LATN" fails. A later matching piece overwrites an
    // earlier one, and so does a later region below.
    if (length == 4 && unicode::capitalize(unicode::toLowerCase(piece)) == piece) {
      script = piece;
    }
    // Digits are upper-invariant, so both "US" and "419" count as regions.
    if ((length == 2 || length == 3) && isUpperInvariant(piece)) {
      region = piece;
    }
  }
  // The script always precedes the region, whatever the input order: "en-US-Latn" gives
  // "en-Latn-US".
  std::string result = language;
  if (script) {
    result += "-" + *script;
  }
  if (region) {
    result += "-" + *region;
  }
  return result;
}

std::string SuffixLangParser::extractLangFromFileName(std::string_view name) const {
  const std::string unified = unicode::replaceAll(unicode::replaceAll(name, "+", "-"), "_", "-");
  const std::vector<std::string> pieces = unicode::split(unified, "-");
  // count is unsigned; after count 1 it drops to 0 and the condition ends the loop.
  for (std::size_t count = 3; count >= 1; --count) {
    if (pieces.size() < count) {
      continue;
    }
    const std::size_t first = pieces.size() - count;
    // A digit-only piece such as "12" would pass the lower-case language check, so upper-invariant
    // first pieces are skipped; otherwise "strings_12" would yield "12".
    if (isUpperInvariant(pieces[first])) {
      continue;
    }
    std::string candidate = pieces[first];
    for (std::size_t index = first + 1; index < pieces.size(); ++index) {
      candidate += "-" + pieces[index];
    }
    // For "strings_en_US", three pieces fail on "strings" and two pieces give "en-US".
    if (std::optional<std::string> code = parseGenericLanguage(candidate)) {
      return *code;
    }
  }
  return "unknown";
}

} // namespace cli::transforms::tools
