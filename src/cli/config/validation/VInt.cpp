/*
 * Reads a JSON primitive's text as a 32-bit integer and validates integer keys. parse first tries
 * a JSON number literal, exponent included, then a plain signed decimal. Both rules end in
 * fromDigits, which applies the range check. validate runs the node's validator only on a value
 * that parsed, and reports any other value as a kind mismatch.
 */
#include "cli/config/validation/VInt.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace cli::config::validation {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Both callers strip leading zeros first, and ten digits at most reach 9999999999, which the
// 64-bit magnitude holds. Example: "2147483648" is out of range as a positive value, but with the
// minus sign it gives -2147483648.
std::optional<std::int32_t> fromDigits(bool negative, std::string_view digits) {
  // At most ten significant digits fit; longer runs are out of range whatever they hold.
  if (digits.size() > 10) {
    return std::nullopt;
  }
  std::int64_t magnitude = 0;
  for (char c : digits) {
    magnitude = magnitude * 10 + (c - '0');
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (!std::in_range<std::int32_t>(value)) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

// A JSON whole-number literal: "-"? digits, then an optional exponent, whose value must be whole; JSON
// whitespace may surround it.
std::optional<std::int32_t> parseJsonLiteral(std::string_view text) {
  // Only JSON whitespace is stripped, and only here. parseDecimal gets the untrimmed text, so " 7"
  // parses only through this rule.
  while (!text.empty() && isJsonBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isJsonBlank(text.back())) {
    text.remove_suffix(1);
  }
  std::size_t pos = 0;
  const bool negative = pos < text.size() && text[pos] == '-';
  pos += negative ? 1 : 0;
  const std::size_t digitsStart = pos;
  while (pos < text.size() && isDigit(text[pos])) {
    ++pos;
  }
  std::string_view digits = text.substr(digitsStart, pos - digitsStart);
  if (digits.empty()) {
    return std::nullopt;
  }
  std::int64_t exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      negativeExponent = text[pos] == '-';
      ++pos;
    }
    const std::size_t exponentStart = pos;
    while (pos < text.size() && isDigit(text[pos])) {
      // Saturate: an exponent this large leaves the range anyway, unless the digits are all zero.
      exponent = std::min<std::int64_t>(exponent * 10 + (text[pos] - '0'), 1'000'000);
      ++pos;
    }
    if (pos == exponentStart) {
      return std::nullopt;
    }
    exponent = negativeExponent ? -exponent : exponent;
  }
  // Any trailing text makes the literal fail, for example the point in "1.0". That text then fails
  // parseDecimal as well, so a decimal point is never accepted.
  if (pos != text.size()) {
    return std::nullopt;
  }
  while (digits.size() > 1 && digits.front() == '0') {
    digits.remove_prefix(1);
  }
  // Zero returns before any scaling, so "0e999" and "-0" both read as 0, whatever the exponent.
  if (digits == "0") {
    return 0;
  }
  std::string scaled(digits);
  if (exponent >= 0) {
    // The scaled text must stay within ten digits. "12e3" becomes "12000"; "3e9" passes here as
    // "3000000000" but fromDigits then rejects it as out of range.
    if (std::cmp_greater(scaled.size() + exponent, 10)) {
      return std::nullopt;
    }
    scaled.append(static_cast<std::size_t>(exponent), '0');
  } else {
    // A negative exponent keeps the value whole only by removing trailing zeros.
    for (std::int64_t step = 0; step < -exponent; ++step) {
      // Example: "1200e-2" drops two zeros and gives "12". "15e-1" fails because the last digit,
      // 5, is not a zero.
      if (scaled.empty() || scaled.back() != '0') {
        return std::nullopt;
      }
      scaled.pop_back();
    }
  }
  return fromDigits(negative, scaled);
}

// A plain decimal integer with an optional sign.
std::optional<std::int32_t> parseDecimal(std::string_view text) {
  bool negative = false;
  // A leading "+" is accepted only by this rule. "+5" fails the JSON literal rule and reads as 5
  // here.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  for (char c : text) {
    if (!isDigit(c)) {
      return std::nullopt;
    }
  }
  while (text.size() > 1 && text.front() == '0') {
    text.remove_prefix(1);
  }
  return fromDigits(negative, text);
}

} // namespace

std::optional<std::int32_t> VInt::parse(std::string_view text) {
  // Text that fails both rules, such as "1.5", "+" or "", gives none.
  if (std::optional<std::int32_t> value = parseJsonLiteral(text)) {
    return value;
  }
  return parseDecimal(text);
}

std::optional<std::string> VInt::validate(const std::string &path, const tools::json::JsonElement &element,
                                          bool single) const {
  // A non-primitive, or text that neither rule reads, falls through to the mismatch. An
  // out-of-range number such as "3000000000" is therefore reported as not an integer.
  if (element.isPrimitive()) {
    if (std::optional<std::int32_t> value = parse(element.content())) {
      return validator_ ? validator_(*value, key(), path) : std::nullopt;
    }
  }
  return kindMismatch(path, single, "integer");
}

} // namespace cli::config::validation
