#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Unicode text helpers over UTF-8 strings, independent of the process locale. Case mappings come from ICU's
// root locale. Invalid UTF-8 is never an error: each byte that is not part of a valid sequence counts as one
// character, is left alone by every mapping and comes back unchanged from `decode` followed by `encode`.
namespace cli::platform::unicode {

/// The code points of `text`; a byte b that is not part of a valid sequence becomes U+DC00 + b (a lone
/// surrogate, which valid UTF-8 can never produce).
std::u32string decode(std::string_view text);
/// The UTF-8 form of `text`; the code points U+DC80..U+DCFF written by `decode` turn back into their bytes,
/// any other surrogate or out-of-range value into U+FFFD.
std::string encode(std::u32string_view text);
/// UTF-8 of one code point, with the same rules as `encode`.
std::string encode(char32_t character);

/// The number of characters (code points) of `text`.
std::size_t length(std::string_view text);

/// The full lower-case mapping of `text` (may change its length, as "İ" does).
std::string toLowerCase(std::string_view text);
/// The full upper-case mapping of `text` (may change its length, as "ß" does).
std::string toUpperCase(std::string_view text);
/// The simple (one to one) lower-case mapping of one character.
char32_t toLower(char32_t character);
/// The simple (one to one) upper-case mapping of one character.
char32_t toUpper(char32_t character);
/// The full title-case mapping of one character ("ǆ" gives "ǅ", "ß" gives "Ss").
std::string toTitle(char32_t character);

/// True for a lower-case letter: general category Ll or the property Other_Lowercase.
bool isLowerCaseLetter(char32_t character);
/// `text` with its first character replaced by its title-case form when that character is a lower-case
/// letter; the rest is never changed ("élan" gives "Élan", "hELLO" gives "HELLO").
std::string capitalize(std::string_view text);
/// `text` in lower case with its first character then capitalised ("LATN" gives "Latn").
std::string toTitleCaseWord(std::string_view text);

/// True when two characters match ignoring case: equal, equal upper-case forms, or equal lower-case forms of
/// those upper-case forms (simple mappings).
bool equalsIgnoreCase(char32_t left, char32_t right);

/// True for U+0009..U+000D, U+001C..U+0020, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F
/// and U+3000.
bool isWhitespace(char32_t character);
/// `text` without leading and trailing whitespace.
std::string_view trim(std::string_view text);
/// `text` without leading whitespace.
std::string_view trimStart(std::string_view text);
/// `text` without trailing whitespace.
std::string_view trimEnd(std::string_view text);
/// True when `text` is empty or holds whitespace only.
bool isBlank(std::string_view text);

/// The pieces of `text` between occurrences of `separator` (not empty), empty pieces kept: "a,,b" gives "a",
/// "", "b" and "" gives one empty piece.
std::vector<std::string> split(std::string_view text, std::string_view separator);
/// `text` with every occurrence of `from` (not empty), searched left to right without overlap, replaced by
/// `to`; the inserted text is not searched again.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

} // namespace cli::platform::unicode
