#include "cli/platform/Utf8.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace cli::platform {

std::string decodeUtf8(ByteView bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string text;
  text.reserve(bytes.size());
  const std::size_t size = bytes.size();
  std::size_t at = 0;
  while (at < size) {
    const std::uint8_t lead = bytes[at];
    if (lead < 0x80) {
      text.push_back(static_cast<char>(lead));
      ++at;
      continue;
    }
    int needed = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
      high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
      high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
      text += kReplacement;
      ++at;
      continue;
    }
    std::size_t next = at + 1;
    int taken = 0;
    while (taken < needed && next < size && bytes[next] >= low && bytes[next] <= high) {
      low = 0x80;
      high = 0xBF;
      ++next;
      ++taken;
    }
    if (taken == needed) {
      text.append(reinterpret_cast<const char *>(bytes.data() + at), next - at);
    } else {
      // The lead byte and the continuation bytes that fitted form one ill-formed subpart.
      text += kReplacement;
    }
    at = next;
  }
  return text;
}

std::string decodeUtf8UpToNul(ByteView bytes) {
  auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return decodeUtf8(bytes.first(static_cast<std::size_t>(end - bytes.begin())));
}

} // namespace cli::platform
