/*
 * Turns raw bytes into valid UTF-8 by keeping well-formed sequences and writing U+FFFD for each
 * maximal ill-formed subpart that decodeUtf8At reports. The NUL variant first cuts the bytes at
 * the first zero byte.
 */
#include "cli/platform/Utf8.hpp"

#include <algorithm>
#include <cstdint>

namespace cli::platform {

std::string decodeUtf8(ByteView bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  std::string result;
  result.reserve(text.size());
  // Well-formed runs are copied whole; only the ill-formed subparts between them are replaced.
  std::size_t runStart = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const Utf8Step step = decodeUtf8At(text, at);
    if (!step.valid) {
      result.append(text.substr(runStart, at - runStart));
      result += kReplacement;
      // step.size covers the whole ill-formed subpart, so E2 82 41 gives one U+FFFD and then "A",
      // not two replacements.
      runStart = at + step.size;
    }
    at += step.size;
  }
  result.append(text.substr(runStart));
  return result;
}

std::string decodeUtf8UpToNul(ByteView bytes) {
  auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  return decodeUtf8(bytes.first(static_cast<std::size_t>(end - bytes.begin())));
}

} // namespace cli::platform
