/*
 * Trims the text, then turns the four placeholders into their characters with one whole-string
 * pass each, in a fixed order.
 */
#include "cli/tools/Placeholders.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::tools {

std::string replacePlaceholders(std::string_view text) {
  namespace unicode = platform::unicode;
  std::string result = unicode::replaceAll(unicode::trim(text), "%comma%", ",");
  result = unicode::replaceAll(result, "%space%", " ");
  result = unicode::replaceAll(result, "%dollar%", "$");
  return unicode::replaceAll(result, "%bracket%", ">");
}

} // namespace cli::tools
