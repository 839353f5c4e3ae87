/*
 * Splits language codes into language, region and script subtags, and renders a code through one
 * of four templates chosen by which subtags are present. It also gives DecodeLang its text form
 * and a hash. Both functions rely on the shared Unicode helpers for case mapping, blank tests,
 * splitting and replacement.
 */
#include "cli/tools/Languages.hpp"

#include "cli/platform/Unicode.hpp"

#include <functional>
#include <stdexcept>
#include <vector>

namespace cli::tools {

namespace unicode = platform::unicode;

std::string toString(const DecodeLang &value) {
  return "DecodeLang(language=" + value.language + ", region=" + value.region + ", script=" + value.script + ")";
}

std::ostream &operator<<(std::ostream &out, const DecodeLang &value) { return out << toString(value); }

DecodeLang decodeLang(std::string_view code) {
  // For example "sr#Latn#RS" becomes "sr-Latn-RS" and splits into sr, Latn and RS. That gives
  // language sr, script Latn and region RS.
  const std::string unified = unicode::replaceAll(unicode::replaceAll(code, "_", "-"), "#", "-");
  const std::vector<std::string> parts = unicode::split(unified, "-");
  auto invalid = [code]() { return std::invalid_argument("Invalid language code `" + std::string(code) + "`."); };

  DecodeLang result;
  result.language = unicode::toLowerCase(parts[0]);
  // Only the second and third parts are read; any part after them is ignored without a check.
  for (std::size_t index = 1; index < parts.size() && index <= 2; ++index) {
    const std::string &part = parts[index];
    // Counts characters with the Unicode helper, not bytes.
    const std::size_t length = unicode::length(part);
    if (length == 2 || length == 3) {
      // A second region, as in "en-US-GB", is refused instead of replacing the first.
      if (!unicode::isBlank(result.region)) {
        throw invalid();
      }
      result.region = unicode::toUpperCase(part);
    } else if (length == 4) {
      if (!unicode::isBlank(result.script)) {
        throw invalid();
      }
      result.script = unicode::toTitleCaseWord(part);
    } else {
      throw invalid();
    }
  }
  return result;
}

std::string convertLang(std::string_view language, std::string_view region, std::string_view script,
                        std::string_view languageOnly, std::string_view withRegion, std::string_view withScript,
                        std::string_view withScriptAndRegion) {
  const bool noRegion = unicode::isBlank(region);
  const bool noScript = unicode::isBlank(script);
  // Starts from the template for both parts and falls back according to which parts are blank.
  // With region "br" and a blank script, withRegion is chosen, so "LL-RR" with language "PT" gives
  // "pt-BR".
  std::string_view chosen = withScriptAndRegion;
  if (noRegion && noScript) {
    chosen = languageOnly;
  } else if (noScript) {
    chosen = withRegion;
  } else if (noRegion) {
    chosen = withScript;
  }
  std::string result = unicode::replaceAll(chosen, "LL", unicode::toLowerCase(language));
  result = unicode::replaceAll(result, "RR", unicode::toUpperCase(region));
  return unicode::replaceAll(result, "SCRP", unicode::toTitleCaseWord(script));
}

} // namespace cli::tools

std::size_t std::hash<cli::tools::DecodeLang>::operator()(const cli::tools::DecodeLang &value) const noexcept {
  std::size_t result = 0;
  // Combines the three field hashes in field order with the multiplier 31. Equal values compare
  // all three fields, so they also hash alike.
  for (const std::string *field : {&value.language, &value.region, &value.script}) {
    result = result * 31 + std::hash<std::string>{}(*field);
  }
  return result;
}
