#pragma once

#include "cli/platform/PositionIndex.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace cli::tools::json {

class JsonElement;

enum class JsonKind { Null, Primitive, Array, Object };

using JsonArray = std::vector<JsonElement>;

// The members of a JSON object in insertion order, with lookup by key. A key occurs at most once: setting a
// key that is already present replaces its value and keeps its first position (so a document with a repeated
// key reads as the later value at the earlier place).
class JsonObject {
public:
  using Member = std::pair<std::string, JsonElement>;

  // Sets the value of key: an existing key keeps its position and takes the new value; a new key is appended.
  void set(std::string key, JsonElement value);

  // The value of key, or nullptr when the object has no such key.
  const JsonElement *get(std::string_view key) const;
  JsonElement *get(std::string_view key);
  bool contains(std::string_view key) const { return get(key) != nullptr; }

  // Makes room for count members, so adding that many moves none.
  void reserve(std::size_t count);

  // The members in insertion order.
  const std::vector<Member> &members() const noexcept { return members_; }
  std::size_t size() const noexcept;
  bool empty() const noexcept;

  // Objects are equal when they hold the same keys with equal values; member order does not matter.
  friend bool operator==(const JsonObject &left, const JsonObject &right);

private:
  std::optional<std::size_t> find(std::string_view key) const;

  std::vector<Member> members_;
  // Member names come from the text read: a large object keeps lookups (and the duplicate check while reading)
  // constant-time whatever names it was given.
  platform::PositionIndex<std::string> index_;
};

// A JSON value: null, a primitive, an array or an object.
// A primitive keeps its text exactly as written: the decoded UTF-8 characters of a string, or the literal of a
// number or boolean ("1e3", "2.0", "-0", "true"), together with a flag telling a quoted string from a bare
// literal. Null is a kind of its own. Elements are plain values: copying copies the whole tree.
class JsonElement {
public:
  // The null element.
  JsonElement() noexcept = default;

  static JsonElement makeNull() { return JsonElement(); }
  static JsonElement makeString(std::string text);
  static JsonElement makeBool(bool value);
  // A number with exactly this literal. Throws JsonException unless it is a JSON number literal.
  static JsonElement makeNumberLiteral(std::string literal);
  // A whole number written in decimal.
  static JsonElement makeNumber(std::int64_t value);
  // A floating-point number in its shortest round-trip form, ".0" added to a whole value ("1.5", "2.0",
  // "1e+300"). Throws JsonException for NaN and infinities, which JSON cannot hold.
  static JsonElement makeNumber(double value);
  static JsonElement makeArray(JsonArray items = {});
  static JsonElement makeObject(JsonObject members = {});

  JsonKind kind() const noexcept;
  bool isNull() const noexcept { return kind() == JsonKind::Null; }
  bool isPrimitive() const noexcept { return kind() == JsonKind::Primitive; }
  bool isArray() const noexcept { return kind() == JsonKind::Array; }
  bool isObject() const noexcept { return kind() == JsonKind::Object; }
  // A quoted string primitive.
  bool isString() const noexcept;
  // A bare true or false literal.
  bool isBoolean() const noexcept;
  // A bare number literal.
  bool isNumber() const noexcept;

  // The text of a primitive (a string's characters or a literal as written), "null" for null.
  // Throws JsonException for arrays and objects.
  const std::string &content() const;

  // The value of a primitive's text, whether quoted or not, or none when it is not exactly of that form or
  // the element is not a primitive. asBool takes "true"/"false"; asInt and asLong take an optional "-" and
  // decimal digits within range ("1.5", "1e3" and "+1" are not integers); asDouble takes a JSON number
  // literal whose value is finite.
  std::optional<bool> asBool() const;
  std::optional<std::int32_t> asInt() const;
  std::optional<std::int64_t> asLong() const;
  std::optional<double> asDouble() const;

  // The items of an array. Throws JsonException for other kinds.
  const JsonArray &items() const;
  JsonArray &items();
  // Appends to an array. Throws JsonException for other kinds.
  void push(JsonElement item);

  // The object of an object element. Throws JsonException for other kinds.
  const JsonObject &object() const;
  JsonObject &object();
  // The members of an object in order. Throws JsonException for other kinds.
  const std::vector<JsonObject::Member> &members() const { return object().members(); }
  // The value of key, or nullptr when this is not an object or has no such key.
  const JsonElement *get(std::string_view key) const;
  // Sets a member of an object (see JsonObject::set). Throws JsonException for other kinds.
  void set(std::string key, JsonElement value);

  // Structural equality: same kind; primitives by text and quoting ("1.0" differs from "1" and from the
  // string "1"); arrays item by item; objects as JsonObject does.
  friend bool operator==(const JsonElement &left, const JsonElement &right);

private:
  friend class JsonReader;

  struct Primitive {
    std::string content;
    bool isString = false;

    friend bool operator==(const Primitive &, const Primitive &) = default;
  };

  explicit JsonElement(Primitive primitive) : value_(std::move(primitive)) {}
  explicit JsonElement(JsonArray items) : value_(std::move(items)) {}
  explicit JsonElement(JsonObject object) : value_(std::move(object)) {}

  std::variant<std::monostate, Primitive, JsonArray, JsonObject> value_;
};

// Defined once JsonElement is complete: clang instantiates the vector's members at their use.
inline std::size_t JsonObject::size() const noexcept { return members_.size(); }
inline bool JsonObject::empty() const noexcept { return members_.empty(); }
inline void JsonObject::reserve(std::size_t count) { members_.reserve(count); }

// True when text is a JSON number literal: optional "-", "0" or a digit run not starting with 0, optional
// fraction, optional exponent.
bool isJsonNumberLiteral(std::string_view text) noexcept;

} // namespace cli::tools::json
