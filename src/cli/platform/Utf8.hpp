#pragma once

#include "cli/platform/Bytes.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace cli::platform {

/// One step of a walk over UTF-8 text.
struct Utf8Step {
  /// The scalar value of a well-formed character; the lead byte otherwise.
  char32_t codePoint;
  /// The bytes taken: the whole character, or the maximal ill-formed subpart (at least 1).
  std::size_t size;
  /// True for a well-formed, shortest-form sequence of a scalar value.
  bool valid;
};

/// The character that starts at `offset` (below text.size()) of `text`. Every caller that walks UTF-8 uses this
/// one decoder, so they agree on what is well-formed; it is inline because those walks are per character.
inline Utf8Step decodeUtf8At(std::string_view text, std::size_t offset) noexcept {
  const auto lead = static_cast<unsigned char>(text[offset]);
  if (lead < 0x80U) {
    return {lead, 1, true};
  }
  std::size_t needed = 0;
  char32_t value = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2U && lead <= 0xDFU) {
    needed = 1;
    value = lead & 0x1FU;
  } else if (lead >= 0xE0U && lead <= 0xEFU) {
    needed = 2;
    value = lead & 0x0FU;
    low = lead == 0xE0U ? 0xA0 : 0x80;  // no overlong forms
    high = lead == 0xEDU ? 0x9F : 0xBF; // no surrogates
  } else if (lead >= 0xF0U && lead <= 0xF4U) {
    needed = 3;
    value = lead & 0x07U;
    low = lead == 0xF0U ? 0x90 : 0x80;  // no overlong forms
    high = lead == 0xF4U ? 0x8F : 0xBF; // nothing above U+10FFFF
  } else {
    return {lead, 1, false};
  }
  std::size_t next = offset + 1;
  for (std::size_t taken = 0; taken < needed; ++taken, ++next) {
    if (next >= text.size()) {
      return {lead, next - offset, false};
    }
    const auto byte = static_cast<unsigned char>(text[next]);
    if (byte < low || byte > high) {
      return {lead, next - offset, false};
    }
    value = (value << 6U) | (byte & 0x3FU);
    low = 0x80;
    high = 0xBF;
  }
  return {value, next - offset, true};
}

/// Appends the UTF-8 form of the scalar value `codePoint` (at most U+10FFFF, not a surrogate) to `out`.
inline void appendUtf8(std::string &out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0U | (codePoint >> 6U)));
    out.push_back(static_cast<char>(0x80U | (codePoint & 0x3FU)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0U | (codePoint >> 12U)));
    out.push_back(static_cast<char>(0x80U | ((codePoint >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (codePoint & 0x3FU)));
  } else {
    out.push_back(static_cast<char>(0xF0U | (codePoint >> 18U)));
    out.push_back(static_cast<char>(0x80U | ((codePoint >> 12U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | ((codePoint >> 6U) & 0x3FU)));
    out.push_back(static_cast<char>(0x80U | (codePoint & 0x3FU)));
  }
}

/// The bytes as UTF-8 text: well-formed sequences are kept, each maximal ill-formed subpart becomes U+FFFD.
std::string decodeUtf8(ByteView bytes);

/// As decodeUtf8, for the bytes before the first zero byte (all of them when there is none).
std::string decodeUtf8UpToNul(ByteView bytes);

} // namespace cli::platform
