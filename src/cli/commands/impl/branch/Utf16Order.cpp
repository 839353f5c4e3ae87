/*
 * Orders strings by UTF-16 code units: each decoded code point is re-encoded, with points above
 * U+FFFF split into surrogate pairs, and the resulting u16strings are compared lexicographically.
 */
#include "cli/commands/impl/branch/Utf16Order.hpp"

#include "cli/platform/Unicode.hpp"

#include <string>

namespace cli::commands::impl::branch {

namespace {

std::u16string utf16(std::string_view text) {
  std::u16string units;
  for (char32_t point : platform::unicode::decode(text)) {
    if (point >= 0x10000) {
      // Example: U+1F600 less 0x10000 is 0xF600, giving high unit 0xD800+0x3D = 0xD83D and low
      // unit 0xDC00+0x200 = 0xDE00.
      point -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(point));
    }
  }
  return units;
}

} // namespace

bool utf16Less(std::string_view left, std::string_view right) { return utf16(left) < utf16(right); }

} // namespace cli::commands::impl::branch
