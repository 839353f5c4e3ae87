/*
 * Trims "/" from both ends, then rebuilds the name one character at a time. It lower-cases every
 * character, puts a space before each one that upper-casing leaves unchanged, and finally splits
 * the text on spaces.
 */
#include "cli/transforms/tools/CamelFolderParser.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::transforms::tools {

const CamelFolderParser &CamelFolderParser::instance() {
  static const CamelFolderParser parser;
  return parser;
}

std::vector<std::string> CamelFolderParser::parse(std::string_view folder) const {
  namespace unicode = platform::unicode;
  while (!folder.empty() && folder.front() == '/') {
    folder.remove_prefix(1);
  }
  while (!folder.empty() && folder.back() == '/') {
    folder.remove_suffix(1);
  }
  std::string text;
  for (char32_t character : unicode::decode(folder)) {
    const std::string single = unicode::encode(character);
    // The first character never gets a space, so "freeDebug" becomes "free debug". Digits also
    // start words, so "v21" gives "v", "2", "1".
    if (unicode::toUpperCase(single) == single && !text.empty()) {
      text.push_back(' ');
    }
    text += unicode::toLowerCase(single);
  }
  return unicode::split(text, " ");
}

} // namespace cli::transforms::tools
