/*
 * Holds the program's shared JSON settings as function-local statics, each built once on first
 * use. It also provides parse and write helpers that turn the settings' lenient and pretty flags
 * into reader and writer options. JSON() removes leading and trailing ASCII and Unicode whitespace
 * before it parses with the prepared settings. The whitespace scan works on UTF-8 bytes and
 * recognises multi-byte sequences both forwards and backwards.
 */
#include "cli/tools/JsonSettings.hpp"

#include "cli/tools/json/JsonReader.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <cstdint>

namespace cli::tools {

namespace {

// Shared starting point of preparedJson and jsonWithDefaults, so the two differ only in
// encodeDefaults.
JsonSettings makePrepared() {
  JsonSettings settings;
  settings.lenient = true;
  settings.ignoreUnknownKeys = true;
  return settings;
}

// Length of the whitespace character at the start of text, or 0: the ASCII blanks and separators and the
// Unicode space characters, so that text copied with non-breaking or typographic spaces around it still reads.
std::size_t whitespaceLengthAt(std::string_view text, std::size_t pos) {
  // Every caller passes pos below text.size(). Bytes 0x09 to 0x0D and 0x1C to 0x20 are each a
  // whole whitespace character.
  auto byte = static_cast<unsigned char>(text[pos]);
  if ((byte >= 0x09 && byte <= 0x0D) || (byte >= 0x1C && byte <= 0x20)) {
    return 1;
  }
  auto at = [&](std::size_t offset) { return static_cast<unsigned char>(text[pos + offset]); };
  // Each multi-byte test checks left first, so at() never reads past the end of text.
  std::size_t left = text.size() - pos;
  if (byte == 0xC2 && left >= 2 && at(1) == 0xA0) {
    return 2; // U+00A0
  }
  if (left < 3) {
    return 0;
  }
  if (byte == 0xE1 && at(1) == 0x9A && at(2) == 0x80) {
    return 3; // U+1680
  }
  if (byte == 0xE3 && at(1) == 0x80 && at(2) == 0x80) {
    return 3; // U+3000
  }
  // For example E2 80 8A (U+200A) matches with last = 0x8A, while E2 80 8B does not.
  if (byte == 0xE2 && at(1) == 0x80) {
    std::uint8_t last = at(2);
    // U+2000..U+200A, U+2028, U+2029, U+202F
    if ((last >= 0x80 && last <= 0x8A) || last == 0xA8 || last == 0xA9 || last == 0xAF) {
      return 3;
    }
  }
  if (byte == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) {
    return 3; // U+205F
  }
  return 0;
}

// Length of the whitespace character that ends text at end, or 0.
std::size_t whitespaceLengthBefore(std::string_view text, std::size_t end) {
  // Tries lengths 1 to 3 and takes one only when the character starting there is whitespace of
  // exactly that length. Text ending in C2 A0 fails at length 1, because A0 alone is not
  // whitespace, and matches at length 2.
  for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
    if (whitespaceLengthAt(text, end - length) == length) {
      return length;
    }
  }
  return 0;
}

std::string_view trimWhitespace(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t length = whitespaceLengthAt(text, start);
    if (length == 0) {
      break;
    }
    start += length;
  }
  std::size_t end = text.size();
  while (end > start) {
    std::size_t length = whitespaceLengthBefore(text, end);
    // Stops the backward scan before it reaches into bytes the forward scan has already passed.
    if (length == 0 || end - length < start) {
      break;
    }
    end -= length;
  }
  // Text that is all whitespace gives an empty view.
  return text.substr(start, end - start);
}

} // namespace

const JsonSettings &defaultJson() {
  // A function-local static is initialized once, thread-safely, on the first call, and the
  // reference stays valid for the rest of the program.
  static const JsonSettings settings;
  return settings;
}

const JsonSettings &preparedJson() {
  static const JsonSettings settings = makePrepared();
  return settings;
}

const JsonSettings &jsonWithDefaults() {
  static const JsonSettings settings = [] {
    JsonSettings result = makePrepared();
    result.encodeDefaults = true;
    return result;
  }();
  return settings;
}

const JsonSettings &prettyJson() {
  static const JsonSettings settings = [] {
    JsonSettings result;
    result.pretty = true;
    return result;
  }();
  return settings;
}

json::JsonElement parse(std::string_view text, const JsonSettings &settings) {
  json::JsonReadOptions options;
  // Only lenient affects parsing here; ignoreUnknownKeys and the writing flags play no part.
  options.syntax = settings.lenient ? json::JsonSyntax::Lenient : json::JsonSyntax::Strict;
  return json::JsonReader::parse(text, options);
}

std::string write(const json::JsonElement &element, const JsonSettings &settings) {
  // Only pretty is read here; encodeDefaults and explicitNulls do not change this output.
  return json::JsonWriter::write(element, settings.pretty ? json::JsonLayout::Pretty : json::JsonLayout::Compact);
}

// Trimming happens before parsing, so whitespace such as U+00A0 around the text does not reach the
// reader.
json::JsonElement JSON(std::string_view text) { return parse(trimWhitespace(text), preparedJson()); }

} // namespace cli::tools
