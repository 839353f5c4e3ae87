/*
 * Runs PCRE2 patterns, compiled in UTF mode, over text that may hold bytes that are not valid
 * UTF-8. Each search first splits the subject into its valid runs with validFragments. It then
 * matches each run with the UTF check skipped and with fragmentFlags keeping ^ and $ from matching
 * at a split. toMatch turns the engine's offsets back into subject positions. findAll repeats
 * find-like matching with its own handling of empty matches, and the replaceAll variants build on
 * findAll. Failures throw RegexException, and the pattern and the replacement enter the message
 * through LineText.
 */
#include "cli/platform/Regex.hpp"

#include "cli/platform/Utf8.hpp"

#include <pcre2.h>

namespace cli::platform {

namespace {

// Lets a unique_ptr free a match block. Each matching call makes its own block, so no match state
// is stored in the Regex.
struct MatchDataDeleter {
  void operator()(pcre2_match_data *data) const noexcept { pcre2_match_data_free(data); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

// Asks PCRE2 for the message of an error code. A negative return, for an unknown code or a text
// longer than the buffer, falls back to the bare number.
std::string errorText(int code) {
  PCRE2_UCHAR buffer[256];
  if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0) {
    return "error " + std::to_string(code);
  }
  return reinterpret_cast<const char *>(buffer);
}

// UTF-8 continuation bytes have the form 10xxxxxx.
bool isContinuationByte(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// The offset of the character after the one at `offset`; stepping over invalid bytes one at a time keeps the
// walk inside the subject whatever its encoding.
std::size_t nextCharacter(std::string_view subject, std::size_t offset) {
  // Example: in "é!" (C3 A9 21), the character at 0 is followed by the one at 2. The caller passes
  // valid fragment text, so the walk lands on a lead byte.
  ++offset;
  while (offset < subject.size() && isContinuationByte(static_cast<unsigned char>(subject[offset]))) {
    ++offset;
  }
  return offset;
}

// Turns the engine's offsets into a RegexMatch. The offsets are relative to the fragment, so
// `base` adds the fragment's start back. `captured` is pcre2_match's result: the number of pairs
// that were set.
RegexMatch toMatch(std::string_view subject, std::size_t base, pcre2_match_data *data, int captured) {
  const PCRE2_SIZE *vector = pcre2_get_ovector_pointer(data);
  const auto pairs = static_cast<std::size_t>(pcre2_get_ovector_count(data));
  RegexMatch match;
  // Example: for a fragment starting at 5 and a match at fragment offset 2, the position is 7.
  match.position = base + vector[0];
  // With \K the end can lie before the start; the length is then 0, not a wrapped-around huge
  // value.
  match.length = vector[1] >= vector[0] ? vector[1] - vector[0] : 0;
  // The groups vector has one slot per ovector pair, group 0 included. Slots past `captured` or
  // with unset pairs stay nullopt.
  match.groups.resize(pairs);
  for (std::size_t i = 0; i < pairs && i < static_cast<std::size_t>(captured); ++i) {
    const PCRE2_SIZE begin = vector[2 * i];
    const PCRE2_SIZE end = vector[2 * i + 1];
    // A group that took no part in the match, or a reversed pair, is left as nullopt.
    if (begin != PCRE2_UNSET && end != PCRE2_UNSET && begin <= end) {
      match.groups[i] = std::string(subject.substr(base + begin, end - begin));
    }
  }
  // Group 0 always holds text, empty when its pair was reversed, so a match's group(0) is never
  // nullopt.
  if (!match.groups.front()) {
    match.groups.front() = std::string();
  }
  return match;
}

MatchData createMatchData(const pcre2_code *code, const std::string &pattern) {
  // The block is sized from the pattern's capture count. Null here means only that allocation
  // failed.
  MatchData data(pcre2_match_data_create_from_pattern(code, nullptr));
  if (!data) {
    throw RegexException(LineText("Out of memory while matching `") + pattern + "`.");
  }
  return data;
}

} // namespace

// The subject split at every byte that is not part of a valid UTF-8 character: such a byte never matches, so
// no match can cross it. Matching each valid run on its own lets the engine skip its UTF check, which it would
// otherwise repeat over the rest of the subject for every match.
std::vector<Regex::Fragment> Regex::validFragments(std::string_view subject) {
  // Example: for "ab\xFFcd" the fragments are {0,2} and {3,5}. A valid subject yields exactly
  // {0,size}, and an empty one yields {0,0}. Two invalid bytes in a row leave an empty fragment
  // between them.
  std::vector<Fragment> fragments;
  std::size_t begin = 0;
  for (std::size_t offset = 0; offset < subject.size();) {
    const Utf8Step step = decodeUtf8At(subject, offset);
    if (!step.valid) {
      fragments.push_back({begin, offset});
      // Only the one bad byte is skipped, so the bytes after it are decoded afresh and may start a
      // valid character.
      begin = offset + 1;
      ++offset;
    } else {
      offset += step.size;
    }
  }
  fragments.push_back({begin, subject.size()});
  return fragments;
}

uint32_t Regex::fragmentFlags(const Fragment &fragment, std::string_view subject) {
  // No UTF check is needed, because validFragments proved the fragment valid.
  uint32_t flags = PCRE2_NO_UTF_CHECK;
  if (fragment.begin > 0) {
    // A fragment after an invalid byte is not the subject's start, so ^ must not match there;
    // NOTEOL does the same for $ before one.
    flags |= PCRE2_NOTBOL;
  }
  if (fragment.end < subject.size()) {
    flags |= PCRE2_NOTEOL;
  }
  return flags;
}

std::optional<std::string> RegexMatch::group(std::size_t index) const {
  // An index beyond the pattern's groups answers the same as a group that did not match.
  if (index >= groups.size()) {
    return std::nullopt;
  }
  return groups[index];
}

// pcre2_real_code_8 is the type behind the 8-bit pcre2_code.
void Regex::CodeDeleter::operator()(pcre2_real_code_8 *code) const noexcept { pcre2_code_free(code); }

Regex::Regex(std::string_view pattern, RegexOptions options) : pattern_(pattern), options_(options) {
  // UTF mode is always on, so the pattern is read as UTF-8 and matching steps by characters.
  uint32_t flags = PCRE2_UTF;
  if (options.caseless) {
    flags |= PCRE2_CASELESS;
  }
  if (options.multiline) {
    flags |= PCRE2_MULTILINE;
  }
  if (options.dotAll) {
    flags |= PCRE2_DOTALL;
  }
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  // The length is passed explicitly, so the pattern needs no terminator and may contain NUL.
  pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), flags, &error,
                                   &errorOffset, nullptr);
  if (code == nullptr) {
    // The error offset counts code units, that is bytes, into the pattern.
    throw RegexException(LineText("Invalid regular expression `") + pattern_ + "`: " + errorText(error) +
                         " at offset " + std::to_string(errorOffset) + ".");
  }
  // code_ takes ownership only after a successful compile.
  code_.reset(code);
}

Regex::Regex(const Regex &other) : pattern_(other.pattern_), options_(other.options_) {
  // A null result means the copy failed, and then the constructor throws rather than leave an
  // empty Regex.
  code_.reset(pcre2_code_copy(other.code_.get()));
  if (!code_) {
    throw RegexException(LineText("Cannot copy the regular expression `") + pattern_ + "`.");
  }
}

Regex &Regex::operator=(const Regex &other) {
  if (this != &other) {
    // The copy is built first, so if it throws, *this keeps its old pattern.
    Regex copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// A move hands over the compiled code, and the moved-from Regex holds none.
Regex::Regex(Regex &&other) noexcept = default;
Regex &Regex::operator=(Regex &&other) noexcept = default;
Regex::~Regex() = default;

std::size_t Regex::groupCount() const noexcept {
  uint32_t count = 0;
  // The capture count excludes group 0, so valid group numbers run from 0 to this count.
  pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &count);
  return count;
}

std::optional<std::size_t> Regex::groupIndex(std::string_view name) const {
  // The copy supplies the NUL terminator that the PCRE2 name lookup needs.
  const std::string terminated(name);
  const int number = pcre2_substring_number_from_name(code_.get(), reinterpret_cast<PCRE2_SPTR>(terminated.c_str()));
  // A negative result means the pattern has no group by that name.
  if (number < 0) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(number);
}

bool Regex::matches(std::string_view subject) const {
  // Example: "a\xFFb" splits into two fragments, so the answer is false without running the
  // engine. A single fragment covers the whole subject, which makes skipping the UTF check valid
  // below.
  const std::vector<Fragment> fragments = validFragments(subject);
  // An invalid byte never matches a pattern item, so a subject that holds one never matches as a whole.
  if (fragments.size() != 1) {
    return false;
  }
  MatchData data = createMatchData(code_.get(), pattern_);
  // Anchored at both ends, so the match must cover the whole subject.
  const int result = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                                 PCRE2_ANCHORED | PCRE2_ENDANCHORED | PCRE2_NO_UTF_CHECK, data.get(), nullptr);
  if (result == PCRE2_ERROR_NOMATCH) {
    return false;
  }
  if (result < 0) {
    throw RegexException(LineText("Matching `") + pattern_ + "` failed: " + errorText(result) + ".");
  }
  return true;
}

// Searches from the start, so any match anywhere counts, an empty one included.
bool Regex::contains(std::string_view subject) const { return find(subject).has_value(); }

std::optional<RegexMatch> Regex::find(std::string_view subject, std::size_t start) const {
  // A start equal to the size is still searched, because an empty match may sit at the very end.
  if (start > subject.size()) {
    return std::nullopt;
  }
  // One match block serves every fragment.
  MatchData data = createMatchData(code_.get(), pattern_);
  for (const Fragment &fragment : validFragments(subject)) {
    // A fragment that ends exactly at `start` is still tried, for an empty match at its end.
    if (fragment.end < start) {
      continue;
    }
    // Example: with start 10, fragment {3,20} is searched from 10 and fragment {12,20} from 12.
    std::size_t offset = start > fragment.begin ? start : fragment.begin;
    // Never start inside a character.
    while (offset < fragment.end && isContinuationByte(static_cast<unsigned char>(subject[offset]))) {
      ++offset;
    }
    // The engine sees only the fragment's bytes, so look-arounds cannot reach past an invalid
    // byte. The offset it gets is relative to the fragment.
    const std::string_view text = subject.substr(fragment.begin, fragment.end - fragment.begin);
    const int result = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                   offset - fragment.begin, fragmentFlags(fragment, subject), data.get(), nullptr);
    if (result == PCRE2_ERROR_NOMATCH) {
      continue;
    }
    if (result < 0) {
      throw RegexException(LineText("Matching `") + pattern_ + "` failed: " + errorText(result) + ".");
    }
    // The first match in the earliest fragment wins, with its position relative to the subject.
    return toMatch(subject, fragment.begin, data.get(), result);
  }
  return std::nullopt;
}

// Each fragment is searched on its own, so no match spans an invalid byte.
std::vector<RegexMatch> Regex::findAll(std::string_view subject) const {
  std::vector<RegexMatch> found;
  MatchData data = createMatchData(code_.get(), pattern_);
  for (const Fragment &fragment : validFragments(subject)) {
    const std::string_view text = subject.substr(fragment.begin, fragment.end - fragment.begin);
    const auto *units = reinterpret_cast<PCRE2_SPTR>(text.data());
    const uint32_t baseFlags = fragmentFlags(fragment, subject);
    std::size_t offset = 0;
    uint32_t flags = 0;
    // The bound is <= so that an empty match at the fragment's end can be found.
    while (offset <= text.size()) {
      const int result = pcre2_match(code_.get(), units, text.size(), offset, baseFlags | flags, data.get(), nullptr);
      if (result == PCRE2_ERROR_NOMATCH) {
        // With flags at 0, a normal search found nothing more in this fragment, and so did the
        // retry at the end.
        if (flags == 0 || offset >= text.size()) {
          break;
        }
        // No non-empty match where the last empty one was: move on by one character and search normally.
        flags = 0;
        offset = nextCharacter(text, offset);
        continue;
      }
      if (result < 0) {
        throw RegexException(LineText("Matching `") + pattern_ + "` failed: " + errorText(result) + ".");
      }
      RegexMatch match = toMatch(subject, fragment.begin, data.get(), result);
      // The match's end, made relative to the fragment again.
      const std::size_t end = match.position + match.length - fragment.begin;
      // A look-behind assertion with \K can report a match that ends before it starts; never step backwards.
      offset = end > offset ? end : offset;
      // Example: "a*" on "baa" finds "" at 0. The anchored non-empty retry at 0 fails, so the
      // search moves to 1 and finds "aa", then finds "" at 3, and the retry at 3 ends the loop.
      // The result is three matches.
      flags = match.length == 0 ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
      found.push_back(std::move(match));
    }
  }
  return found;
}

std::string Regex::replaceAll(std::string_view subject,
                              const std::function<std::string(const RegexMatch &)> &replacer) const {
  std::string result;
  std::size_t copied = 0;
  for (const RegexMatch &match : findAll(subject)) {
    // A match that begins before the text already replaced, which \K can produce, is dropped
    // rather than copied twice.
    if (match.position < copied) {
      continue;
    }
    // The gap between the previous match and this one is copied unchanged.
    result.append(subject.substr(copied, match.position - copied));
    result.append(replacer(match));
    copied = match.position + match.length;
  }
  // The tail after the last match. A subject with no match comes back whole.
  if (copied < subject.size()) {
    result.append(subject.substr(copied));
  }
  return result;
}

std::string Regex::replaceAllLiteral(std::string_view subject, std::string_view replacement) const {
  // The replacement is copied once and used as it stands, with no $ processing.
  const std::string literal(replacement);
  return replaceAll(subject, [&literal](const RegexMatch &) { return literal; });
}

// Parses the template into pieces, each a literal followed by an optional group number, and the
// last piece a literal only. $$ gives "$", $n and ${n} give a group by number, and ${name} gives a
// group by name. A reference to a missing group throws before any matching.
std::string Regex::replaceAll(std::string_view subject, std::string_view replacement) const {
  // Parse the template once; every match then only copies pieces.
  struct Piece {
    std::string literal;
    std::optional<std::size_t> group;
  };
  std::vector<Piece> pieces;
  const std::size_t groups = groupCount();
  std::string literal;
  auto addGroup = [&](std::size_t number) {
    // The valid numbers run from 0, the whole match, to `groups`.
    if (number > groups) {
      throw RegexException(LineText("The replacement `") + replacement + "` refers to the group " +
                           std::to_string(number) + ", which `" + pattern_ + "` does not have.");
    }
    pieces.push_back({literal, number});
    literal.clear();
  };
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    // A "$" as the last character is kept as literal text.
    if (c != '$' || i + 1 >= replacement.size()) {
      literal.push_back(c);
      continue;
    }
    const char next = replacement[i + 1];
    if (next == '$') {
      literal.push_back('$');
      ++i;
    } else if (isDigit(next)) {
      // Like most replacement syntaxes: further digits belong to the number only while it names a group.
      std::size_t number = static_cast<std::size_t>(next - '0');
      std::size_t j = i + 2;
      // Example: with 12 groups, "$123" reads as group 12 followed by "3"; with 3 groups, "$12"
      // reads as group 1 followed by "2".
      while (j < replacement.size() && isDigit(replacement[j]) &&
             number * 10 + static_cast<std::size_t>(replacement[j] - '0') <= groups) {
        number = number * 10 + static_cast<std::size_t>(replacement[j] - '0');
        ++j;
      }
      addGroup(number);
      // The for loop's ++i then lands on the first character not consumed.
      i = j - 1;
    } else if (next == '{') {
      const std::size_t close = replacement.find('}', i + 2);
      if (close == std::string_view::npos) {
        throw RegexException(LineText("The replacement `") + replacement + "` has an unclosed group reference.");
      }
      const std::string_view name = replacement.substr(i + 2, close - i - 2);
      std::optional<std::size_t> number;
      if (!name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos) {
        // More than nine digits are forced out of range, which keeps stoul from overflowing and
        // lets addGroup report the error.
        number = name.size() > 9 ? groups + 1 : std::stoul(std::string(name));
      } else {
        number = groupIndex(name);
      }
      if (!number) {
        throw RegexException(LineText("The replacement `") + replacement + "` refers to the group `" + name +
                             "`, which `" + pattern_ + "` does not have.");
      }
      addGroup(*number);
      i = close;
    } else {
      // A "$" followed by any other character stays literal, and the next character is handled
      // normally on the next pass.
      literal.push_back(c);
    }
  }
  // The text after the last reference, which may be empty.
  pieces.push_back({literal, std::nullopt});

  // The pieces are captured by reference, which holds because the lambda is used only within this
  // call. A group that did not take part adds nothing.
  return replaceAll(subject, [&pieces](const RegexMatch &match) {
    std::string text;
    for (const Piece &piece : pieces) {
      text += piece.literal;
      if (piece.group) {
        text += match.group(*piece.group).value_or("");
      }
    }
    return text;
  });
}

} // namespace cli::platform
