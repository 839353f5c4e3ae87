/*
 * Out-of-line parts of the record codecs. Builds the error messages, which name the failing
 * location and describe the element found. Also holds the UTF-16-based text hash, double
 * formatting, boolean and floating decoding, and the element codec, whose text form and hash both
 * go through compact JSON. It ends with the explicit instantiations that match the header's extern
 * template list.
 */
#include "cli/tools/records/Codec.hpp"

#include "cli/platform/Unicode.hpp"
#include "cli/tools/json/JsonException.hpp"
#include "cli/tools/json/JsonWriter.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <system_error>

namespace cli::tools::records {

namespace {

// A short phrase for error messages: strings are shown quoted with JSON escaping (string "abc"),
// numbers and booleans by their literal (number 1.5, boolean true).
std::string describe(const json::JsonElement &element) {
  switch (element.kind()) {
  case json::JsonKind::Null:
    return "null";
  case json::JsonKind::Array:
    return "JSON array";
  case json::JsonKind::Object:
    return "JSON object";
  case json::JsonKind::Primitive:
    break;
  }
  if (element.isString()) {
    return "string " + json::JsonWriter::quote(element.content());
  }
  return (element.isBoolean() ? "boolean " : "number ") + element.content();
}

// Empty for the root, so the message reads "Unexpected JSON element: expected …" with no location.
std::string at(const DecodePath &path) {
  std::string text = path.text();
  return text.empty() ? std::string() : " at `" + text + "`";
}

} // namespace

std::string DecodePath::text() const {
  std::vector<const DecodePath *> chain;
  // Collects frames from this one up to, but not including, the root, then walks them root-first:
  // upload, files, [0], lang gives "upload.files[0].lang".
  for (const DecodePath *node = this; node->parent_ != nullptr; node = node->parent_) {
    chain.push_back(node);
  }
  std::string result;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const DecodePath &node = **it;
    if (node.isIndex_) {
      result += '[';
      result += std::to_string(node.index_);
      result += ']';
    } else {
      // A dot only separates segments; a leading key gets none, and indexes attach directly.
      if (!result.empty()) {
        result += '.';
      }
      result += node.key_;
    }
  }
  return result;
}

void throwUnexpectedElement(const DecodePath &path, std::string_view expected, const json::JsonElement &found) {
  throw json::JsonException("Unexpected JSON element" + at(path) + ": expected " + std::string(expected) + ", found " +
                            describe(found) + ".");
}

void throwMissingFields(const DecodePath &path, std::string_view serialName, const std::vector<std::string> &keys) {
  std::string message;
  // One key gets the singular wording; several are listed comma-separated in the given order.
  if (keys.size() == 1) {
    message = "Field '" + keys.front() + "' is required for type with serial name '" + std::string(serialName) +
              "', but it was missing";
  } else {
    std::string list;
    for (const std::string &key : keys) {
      list += list.empty() ? "" : ", ";
      list += key;
    }
    message = "Fields [" + list + "] are required for type with serial name '" + std::string(serialName) +
              "', but they were missing";
  }
  throw json::JsonException(message + at(path) + ".");
}

void throwUnknownKey(const DecodePath &path, std::string_view key, std::string_view serialName) {
  // The location is extended by the unknown key, so it points at the key rather than its enclosing
  // object.
  DecodePath keyPath(path, key);
  throw json::JsonException("Unknown key '" + std::string(key) + "' for type with serial name '" +
                            std::string(serialName) + "'" + at(keyPath) + ".");
}

std::int32_t hashText(std::string_view text) {
  // Unsigned arithmetic wraps modulo 2^32 without signed overflow; the result is reinterpreted as
  // signed at the end.
  std::uint32_t hash = 0;
  for (char32_t character : platform::unicode::decode(text)) {
    // Code points above U+FFFF are hashed as their surrogate pair: U+1F600 has offset 0xF600,
    // giving units 0xD83D and 0xDE00.
    if (character > 0xFFFF) {
      char32_t offset = character - 0x10000;
      hash = 31U * hash + static_cast<std::uint32_t>(0xD800 + (offset >> 10));
      hash = 31U * hash + static_cast<std::uint32_t>(0xDC00 + (offset & 0x3FF));
    } else {
      hash = 31U * hash + static_cast<std::uint32_t>(character);
    }
  }
  return static_cast<std::int32_t>(hash);
}

std::string formatDouble(double value) {
  // NaN and infinities have no JSON number form, so they get named tokens; finite values use the
  // number element's text.
  if (std::isnan(value)) {
    return "NaN";
  }
  if (std::isinf(value)) {
    return value > 0 ? "Infinity" : "-Infinity";
  }
  return json::JsonElement::makeNumber(value).content();
}

bool Codec<bool>::decode(const json::JsonElement &element, const DecodeContext &context) {
  if (element.isBoolean()) {
    return element.content() == "true";
  }
  if (context.settings.lenient && element.isString()) {
    // Lower-casing lets "TRUE" or "True" through; any other string falls through to the error.
    std::string lower = platform::unicode::toLowerCase(element.content());
    if (lower == "true" || lower == "false") {
      return lower == "true";
    }
  }
  throwUnexpectedElement(context.path, "boolean", element);
}

std::optional<std::int64_t> detail::integerOf(const json::JsonElement &element, const JsonSettings &settings) {
  // Non-numbers are refused unless lenient settings allow a string; whether the text is a whole
  // number is left to asLong.
  if (!element.isNumber() && !(settings.lenient && element.isString())) {
    return std::nullopt;
  }
  return element.asLong();
}

double Codec<double>::decode(const json::JsonElement &element, const DecodeContext &context) {
  if (element.isNumber() || (context.settings.lenient && element.isString())) {
    // A string that does not read as a number gets the same error as an element of the wrong kind.
    if (std::optional<double> value = element.asDouble()) {
      return *value;
    }
  }
  throwUnexpectedElement(context.path, "number", element);
}

std::int32_t Codec<double>::hash(double value) {
  // -0.0 equals 0.0, so both must hash alike.
  auto bits = std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value);
  // Folds the 64 bits into 32 by XOR-ing the high half onto the low half.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits ^ (bits >> 32)));
}

void Codec<json::JsonElement>::appendText(std::string &out, const json::JsonElement &value) {
  out += json::JsonWriter::write(value);
}

std::int32_t Codec<json::JsonElement>::hash(const json::JsonElement &value) {
  // Hashing the compact text makes trees that write alike hash alike.
  return hashText(json::JsonWriter::write(value));
}

// Each type the header declares extern must be instantiated here, or linking fails for records
// using it.
template struct ErasedCodec<std::string>;
template struct ErasedCodec<bool>;
template struct ErasedCodec<std::int16_t>;
template struct ErasedCodec<std::int32_t>;
template struct ErasedCodec<std::int64_t>;
template struct ErasedCodec<double>;
template struct ErasedCodec<json::JsonElement>;
template struct ErasedCodec<std::optional<std::string>>;
template struct ErasedCodec<std::optional<bool>>;
template struct ErasedCodec<std::optional<std::int32_t>>;
template struct ErasedCodec<std::vector<std::string>>;
template struct ErasedCodec<std::optional<std::vector<std::string>>>;
template struct ErasedCodec<std::vector<std::vector<std::string>>>;
template struct ErasedCodec<OrderedMap<std::string>>;
template struct ErasedCodec<std::optional<OrderedMap<std::string>>>;
template struct ErasedCodec<OrderedMap<std::vector<std::string>>>;
template struct ErasedCodec<OrderedMap<std::int32_t>>;
template struct ErasedCodec<OrderedMap<json::JsonElement>>;

} // namespace cli::tools::records
