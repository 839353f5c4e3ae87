/*
 * Compares texts for the condition tests. Without ignoreCase it works on raw bytes through
 * std::string_view. With ignoreCase it decodes both sides to code points and matches each pair
 * with unicode::equalsIgnoreCase, so lengths and positions then count characters, not bytes.
 */
#include "cli/conditions/TextComparison.hpp"

#include "cli/platform/Unicode.hpp"

#include <string>

namespace cli::conditions {

namespace unicode = platform::unicode;

namespace {

// Whether `part` matches `text` at character index `at`, ignoring case; `at + part.size()` must fit.
bool regionMatches(std::u32string_view text, std::size_t at, std::u32string_view part) {
  // With an empty part the loop never runs and the result is true, which textContains relies on
  // for its empty-part rule.
  for (std::size_t index = 0; index < part.size(); ++index) {
    if (!unicode::equalsIgnoreCase(text[at + index], part[index])) {
      return false;
    }
  }
  return true;
}

} // namespace

bool textEquals(std::string_view left, std::string_view right, bool ignoreCase) {
  if (!ignoreCase) {
    return left == right;
  }
  const std::u32string a = unicode::decode(left);
  const std::u32string b = unicode::decode(right);
  // The length test must come first: regionMatches reads only b.size() characters, so without it
  // "ab" would equal "abc".
  return a.size() == b.size() && regionMatches(a, 0, b);
}

bool textStartsWith(std::string_view text, std::string_view prefix, bool ignoreCase) {
  if (!ignoreCase) {
    return text.starts_with(prefix);
  }
  const std::u32string a = unicode::decode(text);
  const std::u32string b = unicode::decode(prefix);
  return b.size() <= a.size() && regionMatches(a, 0, b);
}

bool textEndsWith(std::string_view text, std::string_view suffix, bool ignoreCase) {
  if (!ignoreCase) {
    return text.ends_with(suffix);
  }
  const std::u32string a = unicode::decode(text);
  const std::u32string b = unicode::decode(suffix);
  // Example: "Report.TXT" and ".txt" have 10 and 4 characters, so the region starts at index 6.
  // The size test keeps the unsigned subtraction from wrapping.
  return b.size() <= a.size() && regionMatches(a, a.size() - b.size(), b);
}

bool textContains(std::string_view text, std::string_view part, bool ignoreCase) {
  if (!ignoreCase) {
    return text.find(part) != std::string_view::npos;
  }
  const std::u32string a = unicode::decode(text);
  const std::u32string b = unicode::decode(part);
  // The size test is checked before the subtraction on every pass, so a part longer than the text
  // ends the loop at once.
  for (std::size_t at = 0; b.size() <= a.size() && at <= a.size() - b.size(); ++at) {
    if (regionMatches(a, at, b)) {
      return true;
    }
  }
  return false;
}

} // namespace cli::conditions
