/*
 * Turns an element tree into JSON text, either compact or indented. write picks one of two
 * recursive walkers, each appending to a single output string. The pretty walker handles only
 * arrays and objects itself and hands null and primitives to the compact walker, so scalars look
 * the same in both layouts. Every string, object keys included, goes through appendQuoted, which
 * copies runs of plain bytes in one append and escapes the rest.
 */
#include "cli/tools/json/JsonWriter.hpp"

namespace cli::tools::json {

namespace {

// Spaces per nesting level, so level 3 is indented by 12 spaces.
constexpr std::size_t kIndentWidth = 4;

void appendIndent(std::string &out, std::size_t level) { out.append(level * kIndentWidth, ' '); }

void writeCompact(std::string &out, const JsonElement &element) {
  switch (element.kind()) {
  case JsonKind::Null:
    out += "null";
    break;
  case JsonKind::Primitive:
    // A primitive is either a string, which needs quoting and escaping, or a literal whose kept
    // text is written verbatim.
    if (element.isString()) {
      JsonWriter::appendQuoted(out, element.content());
    } else {
      out += element.content();
    }
    break;
  case JsonKind::Array: {
    out += '[';
    // The separator goes before every item but the first, so no trailing comma is ever written.
    bool first = true;
    for (const JsonElement &item : element.items()) {
      if (!first) {
        out += ',';
      }
      first = false;
      writeCompact(out, item);
    }
    out += ']';
    break;
  }
  case JsonKind::Object: {
    out += '{';
    bool first = true;
    for (const auto &[key, value] : element.members()) {
      if (!first) {
        out += ',';
      }
      first = false;
      JsonWriter::appendQuoted(out, key);
      out += ':';
      writeCompact(out, value);
    }
    out += '}';
    break;
  }
  }
}

void writePretty(std::string &out, const JsonElement &element, std::size_t level) {
  switch (element.kind()) {
  case JsonKind::Null:
  case JsonKind::Primitive:
    writeCompact(out, element);
    break;
  case JsonKind::Array: {
    const JsonArray &items = element.items();
    // Empty containers return early, so no line break or indentation appears between the brackets.
    if (items.empty()) {
      out += "[]";
      break;
    }
    out += '[';
    bool first = true;
    for (const JsonElement &item : items) {
      out += first ? "\n" : ",\n";
      first = false;
      // Items sit one level deeper than their bracket; the closing bracket goes back to `level`.
      appendIndent(out, level + 1);
      writePretty(out, item, level + 1);
    }
    out += '\n';
    appendIndent(out, level);
    out += ']';
    break;
  }
  case JsonKind::Object: {
    const auto &members = element.members();
    if (members.empty()) {
      out += "{}";
      break;
    }
    out += '{';
    bool first = true;
    for (const auto &[key, value] : members) {
      out += first ? "\n" : ",\n";
      first = false;
      appendIndent(out, level + 1);
      JsonWriter::appendQuoted(out, key);
      out += ": ";
      writePretty(out, value, level + 1);
    }
    out += '\n';
    appendIndent(out, level);
    out += '}';
    break;
  }
  }
}

} // namespace

std::string JsonWriter::write(const JsonElement &element, JsonLayout layout) {
  std::string out;
  if (layout == JsonLayout::Pretty) {
    writePretty(out, element, 0);
  } else {
    writeCompact(out, element);
  }
  return out;
}

void JsonWriter::appendQuoted(std::string &out, std::string_view text) {
  static const char *const kHex = "0123456789abcdef";
  out += '"';
  // Start of the run of bytes seen but not yet copied to `out`.
  std::size_t chunk = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    // Bytes at or above 0x20 stay in the run; because `byte` is unsigned, UTF-8 bytes above 0x7F
    // are kept too.
    if (byte >= 0x20 && byte != '"' && byte != '\\') {
      continue;
    }
    // Flush the pending run before writing the escape for byte i, then skip past it.
    out.append(text.data() + chunk, i - chunk);
    chunk = i + 1;
    switch (byte) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\b':
      out += "\\b";
      break;
    case '\f':
      out += "\\f";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      break;
    }
  }
  // Copies the tail after the last escape; text with nothing to escape is copied in this single
  // append.
  out.append(text.data() + chunk, text.size() - chunk);
  out += '"';
}

std::string JsonWriter::quote(std::string_view text) {
  std::string out;
  // Size plus the two quotation marks is the exact length when nothing needs escaping.
  out.reserve(text.size() + 2);
  appendQuoted(out, text);
  return out;
}

} // namespace cli::tools::json
