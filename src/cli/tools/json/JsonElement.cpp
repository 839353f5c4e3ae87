/*
 * Implements the JSON value model and its number checks. A JsonElement holds a variant of nothing
 * (null), a Primitive keeping its text as written with a quoted flag, an array or a JsonObject.
 * The typed readers parse that text only when asked, so a number keeps its exact literal until
 * asInt, asLong or asDouble runs. JsonObject keeps its members in a vector for order and a
 * position index for lookup by key.
 */
#include "cli/tools/json/JsonElement.hpp"

#include "cli/tools/json/JsonException.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

namespace cli::tools::json {

namespace {

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Reads an exponent's digits, saturating far beyond any double's range.
long long saturatedExponent(std::string_view digits) noexcept {
  // Digits stop counting once the value reaches 1e9, so the result stays below about 1e10 and
  // cannot overflow; any such exponent is already far outside the range of a double.
  long long value = 0;
  for (char c : digits) {
    if (value < 1'000'000'000) {
      value = value * 10 + (c - '0');
    }
  }
  return value;
}

// For a number literal that does not fit a double: true when its magnitude is too large, false when it is too
// small (and so reads as zero). The literal has already been checked.
bool overflowsDouble(std::string_view literal) noexcept {
  // Works out the decimal exponent of the leading non-zero digit: with that digit at 10^0 or above
  // the value cannot be too small, so an out-of-range literal must be too large.
  std::size_t pos = literal.front() == '-' ? 1 : 0;
  std::size_t intStart = pos;
  while (pos < literal.size() && isDigit(literal[pos])) {
    ++pos;
  }
  std::string_view intPart = literal.substr(intStart, pos - intStart);
  std::string_view fracPart;
  if (pos < literal.size() && literal[pos] == '.') {
    std::size_t fracStart = ++pos;
    while (pos < literal.size() && isDigit(literal[pos])) {
      ++pos;
    }
    fracPart = literal.substr(fracStart, pos - fracStart);
  }
  long long exponent = 0;
  if (pos < literal.size()) {
    ++pos; // 'e' or 'E'
    bool negative = false;
    if (literal[pos] == '+' || literal[pos] == '-') {
      negative = literal[pos] == '-';
      ++pos;
    }
    exponent = saturatedExponent(literal.substr(pos));
    if (negative) {
      exponent = -exponent;
    }
  }
  std::size_t firstNonZero = intPart.find_first_not_of('0');
  long long magnitude = 0;
  if (firstNonZero != std::string_view::npos) {
    // For "123e400" the first non-zero digit is in the hundreds, so magnitude = 3 - 0 - 1 + 400 =
    // 402, which is too large.
    magnitude = static_cast<long long>(intPart.size() - firstNonZero) - 1 + exponent;
  } else {
    std::size_t fracNonZero = fracPart.find_first_not_of('0');
    if (fracNonZero == std::string_view::npos) {
      return false;
    }
    // For "0.00012e-400" the first non-zero fraction digit is at index 3, so magnitude = -3 - 1 -
    // 400 = -404, which is too small.
    magnitude = -static_cast<long long>(fracNonZero) - 1 + exponent;
  }
  return magnitude >= 0;
}

template <typename Integer> std::optional<Integer> parseInteger(const std::string &text) {
  // Empty text and a leading '+' give none; from_chars must then consume the whole text, so "1.5"
  // and "1e3" fail, and a value out of range for Integer also gives none.
  if (text.empty() || text.front() == '+') {
    return std::nullopt;
  }
  Integer value{};
  const char *end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

[[noreturn]] void throwWrongKind(const char *wanted) {
  throw JsonException(std::string("The JSON element is not ") + wanted + ".");
}

} // namespace

bool isJsonNumberLiteral(std::string_view text) noexcept {
  std::size_t pos = 0;
  const std::size_t size = text.size();
  // Follows the JSON grammar step by step: "-", "01", "1." and "1e" all fail, because a required
  // digit is missing or text is left over.
  if (pos < size && text[pos] == '-') {
    ++pos;
  }
  if (pos >= size) {
    return false;
  }
  if (text[pos] == '0') {
    ++pos;
  } else if (isDigit(text[pos])) {
    while (pos < size && isDigit(text[pos])) {
      ++pos;
    }
  } else {
    return false;
  }
  if (pos < size && text[pos] == '.') {
    ++pos;
    if (pos >= size || !isDigit(text[pos])) {
      return false;
    }
    while (pos < size && isDigit(text[pos])) {
      ++pos;
    }
  }
  if (pos < size && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
      ++pos;
    }
    if (pos >= size || !isDigit(text[pos])) {
      return false;
    }
    while (pos < size && isDigit(text[pos])) {
      ++pos;
    }
  }
  return pos == size;
}

// ---- JsonObject ----

std::optional<std::size_t> JsonObject::find(std::string_view key) const {
  // The index is given the current member count and a way to read the key at a position; its
  // kNotFound becomes none.
  const std::size_t position =
      index_.find(key, members_.size(), [this](std::size_t at) -> const std::string & { return members_[at].first; });
  return position == platform::PositionIndex<std::string>::kNotFound ? std::nullopt : std::optional(position);
}

void JsonObject::set(std::string key, JsonElement value) {
  // A repeated key replaces the value in place, so the member count and order stay as they were.
  if (auto position = find(key)) {
    members_[*position].second = std::move(value);
    return;
  }
  members_.emplace_back(std::move(key), std::move(value));
  // The index is told only after the member is in members_, because its accessor reads keys from
  // there by position.
  index_.added(members_.size(), [this](std::size_t at) -> const std::string & { return members_[at].first; });
}

const JsonElement *JsonObject::get(std::string_view key) const {
  auto position = find(key);
  return position ? &members_[*position].second : nullptr;
}

JsonElement *JsonObject::get(std::string_view key) {
  auto position = find(key);
  return position ? &members_[*position].second : nullptr;
}

bool operator==(const JsonObject &left, const JsonObject &right) {
  if (left.size() != right.size()) {
    return false;
  }
  // Keys are unique within each object, so equal sizes plus every left key found in right with an
  // equal value means both objects hold the same keys.
  for (const auto &[key, value] : left.members_) {
    const JsonElement *other = right.get(key);
    if (other == nullptr || !(*other == value)) {
      return false;
    }
  }
  return true;
}

// ---- JsonElement ----

JsonElement JsonElement::makeString(std::string text) { return JsonElement(Primitive{std::move(text), true}); }

// A boolean is stored as its bare literal text, which isBoolean and asBool read back.
JsonElement JsonElement::makeBool(bool value) { return JsonElement(Primitive{value ? "true" : "false", false}); }

JsonElement JsonElement::makeNumberLiteral(std::string literal) {
  if (!isJsonNumberLiteral(literal)) {
    throw JsonException("'" + literal + "' is not a JSON number.");
  }
  return JsonElement(Primitive{std::move(literal), false});
}

JsonElement JsonElement::makeNumber(std::int64_t value) { return JsonElement(Primitive{std::to_string(value), false}); }

JsonElement JsonElement::makeNumber(double value) {
  // Checked first because to_chars would otherwise write texts such as "inf" or "nan", which are
  // not JSON numbers.
  if (!std::isfinite(value)) {
    throw JsonException("JSON cannot hold a number that is not finite.");
  }
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  // to_chars gives the shortest round-trip text, so 2.0 becomes "2" and gains ".0" here, while
  // "1e+300" already holds an 'e' and stays as it is.
  if (text.find_first_of(".e") == std::string::npos) {
    // Keep the value recognisable as a floating-point number.
    text += ".0";
  }
  return JsonElement(Primitive{std::move(text), false});
}

JsonElement JsonElement::makeArray(JsonArray items) { return JsonElement(std::move(items)); }

JsonElement JsonElement::makeObject(JsonObject members) { return JsonElement(std::move(members)); }

JsonKind JsonElement::kind() const noexcept {
  switch (value_.index()) {
  case 1:
    return JsonKind::Primitive;
  case 2:
    return JsonKind::Array;
  case 3:
    return JsonKind::Object;
  default:
    return JsonKind::Null;
  }
}

bool JsonElement::isString() const noexcept {
  const auto *primitive = std::get_if<Primitive>(&value_);
  return primitive != nullptr && primitive->isString;
}

bool JsonElement::isBoolean() const noexcept {
  const auto *primitive = std::get_if<Primitive>(&value_);
  // The quoted flag keeps the string "true" from counting as a boolean.
  return primitive != nullptr && !primitive->isString &&
         (primitive->content == "true" || primitive->content == "false");
}

bool JsonElement::isNumber() const noexcept {
  const auto *primitive = std::get_if<Primitive>(&value_);
  // Every bare primitive made by these factories or by the reader is true, false or a number
  // literal, so a bare text that is not a boolean is a number.
  return primitive != nullptr && !primitive->isString && primitive->content != "true" && primitive->content != "false";
}

const std::string &JsonElement::content() const {
  static const std::string kNullText = "null";
  if (const auto *primitive = std::get_if<Primitive>(&value_)) {
    return primitive->content;
  }
  if (isNull()) {
    return kNullText;
  }
  throwWrongKind("a primitive");
}

std::optional<bool> JsonElement::asBool() const {
  const auto *primitive = std::get_if<Primitive>(&value_);
  if (primitive == nullptr) {
    return std::nullopt;
  }
  // Quoted and bare text are treated alike, so the string "true" also reads as true.
  if (primitive->content == "true") {
    return true;
  }
  if (primitive->content == "false") {
    return false;
  }
  return std::nullopt;
}

std::optional<std::int32_t> JsonElement::asInt() const {
  const auto *primitive = std::get_if<Primitive>(&value_);
  return primitive == nullptr ? std::nullopt : parseInteger<std::int32_t>(primitive->content);
}

std::optional<std::int64_t> JsonElement::asLong() const {
  const auto *primitive = std::get_if<Primitive>(&value_);
  return primitive == nullptr ? std::nullopt : parseInteger<std::int64_t>(primitive->content);
}

std::optional<double> JsonElement::asDouble() const {
  const auto *primitive = std::get_if<Primitive>(&value_);
  // The grammar check comes first because from_chars also accepts forms that JSON does not, such
  // as "inf" and "nan".
  if (primitive == nullptr || !isJsonNumberLiteral(primitive->content)) {
    return std::nullopt;
  }
  const std::string &text = primitive->content;
  double value = 0;
  auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // overflowsDouble splits an out-of-range result: "1e999" gives none, "1e-999" gives 0.0 and
  // "-1e-999" gives -0.0.
  if (error == std::errc::result_out_of_range) {
    if (overflowsDouble(text)) {
      return std::nullopt;
    }
    return text.front() == '-' ? -0.0 : 0.0;
  }
  if (error != std::errc() || ptr != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

const JsonArray &JsonElement::items() const {
  if (const auto *array = std::get_if<JsonArray>(&value_)) {
    return *array;
  }
  throwWrongKind("an array");
}

JsonArray &JsonElement::items() {
  if (auto *array = std::get_if<JsonArray>(&value_)) {
    return *array;
  }
  throwWrongKind("an array");
}

void JsonElement::push(JsonElement item) { items().push_back(std::move(item)); }

const JsonObject &JsonElement::object() const {
  if (const auto *object = std::get_if<JsonObject>(&value_)) {
    return *object;
  }
  throwWrongKind("an object");
}

JsonObject &JsonElement::object() {
  if (auto *object = std::get_if<JsonObject>(&value_)) {
    return *object;
  }
  throwWrongKind("an object");
}

const JsonElement *JsonElement::get(std::string_view key) const {
  const auto *object = std::get_if<JsonObject>(&value_);
  // Unlike object(), this gives nullptr for a non-object instead of throwing.
  return object == nullptr ? nullptr : object->get(key);
}

void JsonElement::set(std::string key, JsonElement value) { object().set(std::move(key), std::move(value)); }

// Variant comparison: differing kinds are unequal, primitives compare text and quoted flag, and
// objects use the order-free JsonObject comparison.
bool operator==(const JsonElement &left, const JsonElement &right) { return left.value_ == right.value_; }

} // namespace cli::tools::json
