/*
 * Converts between UTF-8 and code points, maps case through ICU's root locale, and trims, splits
 * and replaces text. Every character walk steps with decodeAt, which wraps decodeUtf8At but takes
 * a single byte when a sequence is ill-formed and turns it into kEscapeBase plus that byte. append
 * undoes exactly that, so escaped bytes survive decode followed by encode. The per-character case
 * functions return escaped bytes and values above U+10FFFF unchanged instead of passing them to
 * ICU. mapCase hands ICU only the valid runs and copies the bytes between them.
 */
#include "cli/platform/Unicode.hpp"

#include "cli/platform/Utf8.hpp"

#include <cstdint>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace cli::platform::unicode {

namespace {

// An ill-formed byte b is always at least 0x80, since every lead below 0x80 decodes as valid.
// Escapes therefore fall in U+DC80..U+DCFF, the range that append and isEscapedByte test for.
constexpr char32_t kEscapeBase = 0xDC00;
// append writes this for any surrogate outside the escape range and for any value above U+10FFFF,
// neither of which appendUtf8 can encode.
constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t character;
  std::size_t size;
  bool valid;
};

// One character at `offset`: a valid, shortest-form sequence of a scalar value, or else the single byte.
Decoded decodeAt(std::string_view text, std::size_t offset) {
  const Utf8Step step = decodeUtf8At(text, offset);
  // Only one byte is taken even when step.size is larger. The rest of the ill-formed subpart are
  // continuation bytes, which never start a valid sequence, so each becomes its own escape.
  // Example: E2 82 41 gives U+DCE2, U+DC82, 'A'.
  if (!step.valid) {
    return {kEscapeBase + static_cast<unsigned char>(text[offset]), 1, false};
  }
  return {step.codePoint, step.size, true};
}

void append(std::string &out, char32_t character) {
  // Example: U+DCE9 goes back to the single byte 0xE9, not to the three-byte UTF-8 form of U+DCE9.
  if (character >= kEscapeBase + 0x80 && character <= kEscapeBase + 0xFF) {
    out.push_back(static_cast<char>(character - kEscapeBase));
    return;
  }
  if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    character = kReplacement;
  }
  appendUtf8(out, character);
}

bool isEscapedByte(char32_t character) { return character >= kEscapeBase + 0x80 && character <= kEscapeBase + 0xFF; }

enum class CaseMapping { Lower, Upper };

// ICU maps valid text only, so each run of valid UTF-8 is mapped as a whole (context such as a final sigma
// stays visible) and the bytes between runs are copied as they are.
std::string mapCase(std::string_view text, CaseMapping mapping) {
  std::string result;
  result.reserve(text.size());
  std::size_t offset = 0;
  while (offset < text.size()) {
    std::size_t end = offset;
    // Extends end over consecutive well-formed characters; it stops at the first ill-formed byte
    // or at the end of the text.
    while (end < text.size()) {
      const Decoded decoded = decodeAt(text, end);
      if (!decoded.valid) {
        break;
      }
      end += decoded.size;
    }
    // end equals offset when the text at offset starts with an ill-formed byte; then no ICU call
    // is made for this pass.
    if (end > offset) {
      const std::string_view run = text.substr(offset, end - offset);
      icu::UnicodeString unicode =
          icu::UnicodeString::fromUTF8(icu::StringPiece(run.data(), static_cast<int32_t>(run.size())));
      if (mapping == CaseMapping::Lower) {
        unicode.toLower(icu::Locale::getRoot());
      } else {
        unicode.toUpper(icu::Locale::getRoot());
      }
      // toUTF8String appends, so the mapped run lands after what result already holds.
      unicode.toUTF8String(result);
      offset = end;
    }
    // Here text[offset] is the ill-formed byte that ended the run. It is copied raw, one byte per
    // pass, and the next pass starts a new run after it.
    if (offset < text.size()) {
      result.push_back(text[offset]);
      ++offset;
    }
  }
  return result;
}

} // namespace

std::u32string decode(std::string_view text) {
  std::u32string result;
  // Reserving text.size() is enough because every decoded character takes at least one byte.
  result.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const Decoded decoded = decodeAt(text, offset);
    result.push_back(decoded.character);
    offset += decoded.size;
  }
  return result;
}

std::string encode(std::u32string_view text) {
  std::string result;
  // Each code point writes at least one byte (an escape writes exactly one), so this is a lower
  // bound on the result's size.
  result.reserve(text.size());
  for (char32_t character : text) {
    append(result, character);
  }
  return result;
}

std::string encode(char32_t character) {
  std::string result;
  append(result, character);
  return result;
}

std::size_t length(std::string_view text) {
  std::size_t count = 0;
  // Advances by decodeAt's size, so each ill-formed byte counts as one character: "é" (C3 A9)
  // counts 1, and the lone byte C3 also counts 1.
  for (std::size_t offset = 0; offset < text.size(); offset += decodeAt(text, offset).size) {
    ++count;
  }
  return count;
}

std::string toLowerCase(std::string_view text) { return mapCase(text, CaseMapping::Lower); }

std::string toUpperCase(std::string_view text) { return mapCase(text, CaseMapping::Upper); }

char32_t toLower(char32_t character) {
  // Escaped bytes come back unchanged so that encode still turns them into their original byte;
  // values above U+10FFFF are kept rather than given to u_tolower.
  if (isEscapedByte(character) || character > 0x10FFFF) {
    return character;
  }
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(character)));
}

char32_t toUpper(char32_t character) {
  if (isEscapedByte(character) || character > 0x10FFFF) {
    return character;
  }
  return static_cast<char32_t>(u_toupper(static_cast<UChar32>(character)));
}

std::string toTitle(char32_t character) {
  // For an escaped byte, encode gives back the raw byte; for a value above U+10FFFF, it gives
  // U+FFFD.
  if (isEscapedByte(character) || character > 0x10FFFF) {
    return encode(character);
  }
  icu::UnicodeString unicode(static_cast<UChar32>(character));
  // The whole one-character string is the word, so no break iterator is needed.
  unicode.toTitle(nullptr, icu::Locale::getRoot(),
                  U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT);
  std::string result;
  unicode.toUTF8String(result);
  return result;
}

bool isLowerCaseLetter(char32_t character) {
  if (isEscapedByte(character) || character > 0x10FFFF) {
    return false;
  }
  return u_hasBinaryProperty(static_cast<UChar32>(character), UCHAR_LOWERCASE) != 0;
}

std::string capitalize(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  const Decoded first = decodeAt(text, 0);
  // An ill-formed first byte, or any first character that is not lower case, leaves the whole text
  // as it was, so "Élan" and "123" come back unchanged.
  if (!first.valid || !isLowerCaseLetter(first.character)) {
    return std::string(text);
  }
  // toTitle may return more than one character ("ß" gives "Ss"). first.size is the byte length of
  // the first character, so "élan" keeps "lan".
  return toTitle(first.character) + std::string(text.substr(first.size));
}

std::string toTitleCaseWord(std::string_view text) { return capitalize(toLowerCase(text)); }

bool equalsIgnoreCase(char32_t left, char32_t right) {
  // Equal values return early. This is the only way two escaped bytes or two out-of-range values
  // match, since the case functions return them unchanged.
  if (left == right) {
    return true;
  }
  const char32_t upperLeft = toUpper(left);
  const char32_t upperRight = toUpper(right);
  // The lower-case step catches pairs whose upper forms differ. The Kelvin sign U+212A is its own
  // upper case while 'k' gives 'K', yet both lower to 'k'.
  return upperLeft == upperRight || toLower(upperLeft) == toLower(upperRight);
}

bool isWhitespace(char32_t character) {
  // A fixed list, not an ICU property. Escaped bytes U+DC80..U+DCFF lie outside it, so ill-formed
  // bytes never count as whitespace.
  return (character >= 0x09 && character <= 0x0D) || (character >= 0x1C && character <= 0x20) || character == 0xA0 ||
         character == 0x1680 || (character >= 0x2000 && character <= 0x200A) || character == 0x2028 ||
         character == 0x2029 || character == 0x202F || character == 0x205F || character == 0x3000;
}

std::string_view trimStart(std::string_view text) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    const Decoded decoded = decodeAt(text, offset);
    // An ill-formed byte stops trimming like any other non-whitespace character.
    if (!decoded.valid || !isWhitespace(decoded.character)) {
      break;
    }
    offset += decoded.size;
  }
  return text.substr(offset);
}

std::string_view trimEnd(std::string_view text) {
  // Walking forwards keeps the decoding unambiguous; the end is the end of the last non-whitespace character.
  std::size_t end = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const Decoded decoded = decodeAt(text, offset);
    offset += decoded.size;
    // end moves past every non-whitespace or ill-formed character. It stays 0 for all-whitespace
    // text, so the result is then empty.
    if (!decoded.valid || !isWhitespace(decoded.character)) {
      end = offset;
    }
  }
  return text.substr(0, end);
}

// trimStart runs first, so trimEnd walks only the shorter view.
std::string_view trim(std::string_view text) { return trimEnd(trimStart(text)); }

// Empty text is blank too, since trimStart of it is empty.
bool isBlank(std::string_view text) { return trimStart(text).empty(); }

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  // An empty separator would match everywhere, so the text is returned as a single piece.
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  std::size_t start = 0;
  // Searching is by bytes and resumes just past each match. Example: "a,,b" with ",": the match at
  // 1 gives "a", start 2; the match at 2 gives "", start 3; with no more matches the tail gives
  // "b".
  for (std::size_t found = text.find(separator); found != std::string_view::npos; found = text.find(separator, start)) {
    pieces.emplace_back(text.substr(start, found - start));
    start = found + separator.size();
  }
  // This always runs, so "" and any text ending in the separator yield a final empty piece.
  pieces.emplace_back(text.substr(start));
  return pieces;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty pattern is treated as never matching, and the text is copied as it is.
  if (from.empty()) {
    return std::string(text);
  }
  std::string result;
  result.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, start)) {
    result.append(text.substr(start, found - start));
    result.append(to);
    // Resuming after the match keeps occurrences from overlapping: in "aaa", "aa" is replaced
    // once, leaving the last "a".
    start = found + from.size();
  }
  result.append(text.substr(start));
  return result;
}

} // namespace cli::platform::unicode
