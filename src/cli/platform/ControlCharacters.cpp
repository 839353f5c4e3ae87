#include "cli/platform/ControlCharacters.hpp"

#include "cli/platform/Utf8.hpp"

#include <algorithm>

namespace cli::platform {
namespace {

bool isControlCharacter(char32_t value) {
  return (value < 0x20 && value != '\t' && value != '\n') || (value >= 0x7f && value <= 0x9f);
}

void appendEscaped(std::string &out, char32_t value) {
  static constexpr std::string_view kDigits = "0123456789abcdef";
  out += "\\u00";
  out.push_back(kDigits[(value >> 4U) & 0xFU]);
  out.push_back(kDigits[value & 0xFU]);
}

// A lone byte 0x80 to 0x9F is a C1 control to a terminal that reads single bytes, so it is shown like the
// character U+0080 to U+009F; a malformed byte above that range is printable there and stays.
void appendMalformed(std::string &out, std::string_view bytes) {
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    if (isControlCharacter(value)) {
      appendEscaped(out, value);
    } else {
      out.push_back(byte);
    }
  }
}

// The length of the colour or style sequence at the start of text, 0 when there is none.
std::size_t graphicRenditionLength(std::string_view text) {
  if (!text.starts_with("\x1b[")) {
    return 0;
  }
  for (std::size_t at = 2; at < text.size(); ++at) {
    const char c = text[at];
    if (c == 'm') {
      return at + 1;
    }
    if ((c < '0' || c > '9') && c != ';') {
      return 0;
    }
  }
  return 0;
}

} // namespace

std::string escapeControlCharacters(std::string_view text, std::span<const std::string_view> kept,
                                    GraphicRendition rendition) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80U && !isControlCharacter(lead)) {
      out.push_back(text[at]);
      ++at;
      continue;
    }
    if (isControlCharacter(lead)) {
      const std::string_view rest = text.substr(at);
      const auto keptHere = std::find_if(
          kept.begin(), kept.end(), [&](std::string_view code) { return !code.empty() && rest.starts_with(code); });
      if (keptHere != kept.end()) {
        out += *keptHere;
        at += keptHere->size();
        continue;
      }
      if (const std::size_t length = rendition == GraphicRendition::Kept ? graphicRenditionLength(rest) : 0) {
        out += rest.substr(0, length);
        at += length;
        continue;
      }
    }
    const Utf8Step step = decodeUtf8At(text, at);
    if (!step.valid) {
      appendMalformed(out, text.substr(at, step.size));
    } else if (isControlCharacter(step.codePoint)) {
      appendEscaped(out, step.codePoint);
    } else {
      out.append(text, at, step.size);
    }
    at += step.size;
  }
  return out;
}

std::string inlineName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    if (c == '\t' || c == '\n') {
      appendEscaped(out, static_cast<unsigned char>(c));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

} // namespace cli::platform
