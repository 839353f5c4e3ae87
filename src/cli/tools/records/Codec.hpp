#pragma once

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonElement.hpp"
#include "cli/tools/records/OrderedMap.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// The per-type JSON codecs behind the declarative records (see RecordDescription.hpp): how a value of one C++
// type is decoded from an element tree, encoded to one, written in the text form and hashed.
namespace cli::tools::records {

/// The place of a value inside the document being decoded, kept as a chain of stack frames and rendered
/// ("upload.files[0].lang") only when an error names it.
class DecodePath {
public:
  /// The document's root.
  DecodePath() = default;
  /// The member `key` of the object at `parent`; `key` must outlive this object.
  DecodePath(const DecodePath &parent, std::string_view key) : parent_(&parent), key_(key), isIndex_(false) {}
  /// The item `index` of the array at `parent`.
  DecodePath(const DecodePath &parent, std::size_t index) : parent_(&parent), index_(index), isIndex_(true) {}
  DecodePath(const DecodePath &) = delete;
  DecodePath &operator=(const DecodePath &) = delete;

  /// Keys joined with ".", indexes written "[i]"; empty for the root.
  std::string text() const;

private:
  const DecodePath *parent_ = nullptr;
  std::string_view key_;
  std::size_t index_ = 0;
  bool isIndex_ = false;
};

/// What a codec needs while decoding: the caller's settings and where the value stands.
struct DecodeContext {
  const JsonSettings &settings;
  const DecodePath &path;
};

/// Throws json::JsonException telling that the element at `path` is not `expected` ("string", "JSON object").
[[noreturn]] void throwUnexpectedElement(const DecodePath &path, std::string_view expected,
                                         const json::JsonElement &found);
/// Throws json::JsonException naming every key in `keys`, the serial name and the path of the record.
[[noreturn]] void throwMissingFields(const DecodePath &path, std::string_view serialName,
                                     const std::vector<std::string> &keys);
/// Throws json::JsonException for a key that a record does not declare.
[[noreturn]] void throwUnknownKey(const DecodePath &path, std::string_view key, std::string_view serialName);

/// The 32-bit text hash over UTF-16 code units (h = 31 * h + unit), so that hashes of records are stable and
/// independent of the standard library.
std::int32_t hashText(std::string_view text);
/// Combines hashes with 32-bit wrapping arithmetic: 31 * h + next.
constexpr std::int32_t combineHash(std::int32_t hash, std::int32_t next) {
  return static_cast<std::int32_t>(31U * static_cast<std::uint32_t>(hash) + static_cast<std::uint32_t>(next));
}
/// The shortest text that reads back as `value`, ".0" added to a whole value ("1.0", "2.5", "1e+300").
std::string formatDouble(double value);

/// The codec of values of type V. Specialise it to give a type of your own a JSON form; a codec offers:
///   static V decode(const json::JsonElement &element, const DecodeContext &context);   // throws JsonException
///   static json::JsonElement encode(const V &value, const JsonSettings &settings);
///   static void appendText(std::string &out, const V &value);                         // the text form
///   static std::int32_t hash(const V &value);
template <typename V> struct Codec;

/// True when V has a codec.
template <typename V>
concept Encodable = requires(const V &value, std::string &out, const json::JsonElement &element,
                             const DecodeContext &context, const JsonSettings &settings) {
  { Codec<V>::decode(element, context) } -> std::same_as<V>;
  { Codec<V>::encode(value, settings) } -> std::same_as<json::JsonElement>;
  Codec<V>::appendText(out, value);
  { Codec<V>::hash(value) } -> std::same_as<std::int32_t>;
};

/// Text: a JSON string; with lenient settings also a number or boolean literal, taken as written.
template <> struct Codec<std::string> {
  static std::string decode(const json::JsonElement &element, const DecodeContext &context) {
    if (element.isString() || (context.settings.lenient && element.isPrimitive() && !element.isNull())) {
      return element.content();
    }
    throwUnexpectedElement(context.path, "string", element);
  }
  static json::JsonElement encode(const std::string &value, const JsonSettings &) {
    return json::JsonElement::makeString(value);
  }
  static void appendText(std::string &out, const std::string &value) { out += value; }
  static std::int32_t hash(const std::string &value) { return hashText(value); }
};

/// Boolean: a JSON true or false; with lenient settings also a quoted "true" or "false" in any letter case.
template <> struct Codec<bool> {
  static bool decode(const json::JsonElement &element, const DecodeContext &context);
  static json::JsonElement encode(bool value, const JsonSettings &) { return json::JsonElement::makeBool(value); }
  static void appendText(std::string &out, bool value) { out += value ? "true" : "false"; }
  static std::int32_t hash(bool value) { return value ? 1231 : 1237; }
};

namespace detail {
/// The integer of a number element (with lenient settings also of a quoted one), or none when the element is
/// no whole number within the 64-bit range.
std::optional<std::int64_t> integerOf(const json::JsonElement &element, const JsonSettings &settings);
} // namespace detail

/// Integers of any width: a whole JSON number within the type's range (with lenient settings also quoted).
template <typename V>
requires(std::integral<V> &&std::is_signed_v<V> && !std::same_as<V, bool>) struct Codec<V> {
  static V decode(const json::JsonElement &element, const DecodeContext &context) {
    std::optional<std::int64_t> value = detail::integerOf(element, context.settings);
    if (!value || !std::in_range<V>(*value)) {
      throwUnexpectedElement(context.path, expected(), element);
    }
    return static_cast<V>(*value);
  }
  static json::JsonElement encode(V value, const JsonSettings &) {
    return json::JsonElement::makeNumber(static_cast<std::int64_t>(value));
  }
  static void appendText(std::string &out, V value) { out += std::to_string(value); }
  static std::int32_t hash(V value) {
    if constexpr (sizeof(V) <= sizeof(std::int32_t)) {
      return static_cast<std::int32_t>(value);
    } else {
      auto bits = static_cast<std::uint64_t>(value);
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits ^ (bits >> 32)));
    }
  }

private:
  static std::string expected() { return std::to_string(sizeof(V) * 8) + "-bit integer"; }
};

/// Floating point: a finite JSON number (with lenient settings also quoted).
template <> struct Codec<double> {
  static double decode(const json::JsonElement &element, const DecodeContext &context);
  static json::JsonElement encode(double value, const JsonSettings &) { return json::JsonElement::makeNumber(value); }
  static void appendText(std::string &out, double value) { out += formatDouble(value); }
  static std::int32_t hash(double value);
};

/// Any JSON element, kept as it is; its text form is its compact JSON.
template <> struct Codec<json::JsonElement> {
  static json::JsonElement decode(const json::JsonElement &element, const DecodeContext &) { return element; }
  static json::JsonElement encode(const json::JsonElement &value, const JsonSettings &) { return value; }
  static void appendText(std::string &out, const json::JsonElement &value);
  static std::int32_t hash(const json::JsonElement &value);
};

/// No value or a value: JSON null is no value; written as null; text "null"; hash 0.
template <typename V> struct Codec<std::optional<V>> {
  static std::optional<V> decode(const json::JsonElement &element, const DecodeContext &context) {
    if (element.isNull()) {
      return std::nullopt;
    }
    return Codec<V>::decode(element, context);
  }
  static json::JsonElement encode(const std::optional<V> &value, const JsonSettings &settings) {
    return value ? Codec<V>::encode(*value, settings) : json::JsonElement::makeNull();
  }
  static void appendText(std::string &out, const std::optional<V> &value) {
    if (value) {
      Codec<V>::appendText(out, *value);
    } else {
      out += "null";
    }
  }
  static std::int32_t hash(const std::optional<V> &value) { return value ? Codec<V>::hash(*value) : 0; }
};

/// A list: a JSON array of items; text "[a, b]".
template <typename V> struct Codec<std::vector<V>> {
  static std::vector<V> decode(const json::JsonElement &element, const DecodeContext &context) {
    if (!element.isArray()) {
      throwUnexpectedElement(context.path, "JSON array", element);
    }
    const json::JsonArray &items = element.items();
    std::vector<V> result;
    result.reserve(items.size());
    for (std::size_t index = 0; index < items.size(); ++index) {
      const DecodePath itemPath(context.path, index);
      result.push_back(Codec<V>::decode(items[index], DecodeContext{context.settings, itemPath}));
    }
    return result;
  }
  static json::JsonElement encode(const std::vector<V> &value, const JsonSettings &settings) {
    json::JsonArray items;
    items.reserve(value.size());
    for (const V &item : value) {
      items.push_back(Codec<V>::encode(item, settings));
    }
    return json::JsonElement::makeArray(std::move(items));
  }
  static void appendText(std::string &out, const std::vector<V> &value) {
    out += '[';
    for (std::size_t index = 0; index < value.size(); ++index) {
      if (index > 0) {
        out += ", ";
      }
      Codec<V>::appendText(out, value[index]);
    }
    out += ']';
  }
  static std::int32_t hash(const std::vector<V> &value) {
    std::int32_t result = 1;
    for (const V &item : value) {
      result = combineHash(result, Codec<V>::hash(item));
    }
    return result;
  }
};

namespace detail {
/// Shared by the map codecs: decode an object's members in order, encode entries in iteration order, text
/// "{k=v, k2=v2}", hash the sum of (key hash ^ value hash) so that it ignores order.
template <typename Map, typename V> struct MapCodec {
  template <typename Insert>
  static void decodeInto(const json::JsonElement &element, const DecodeContext &context, Insert insert) {
    if (!element.isObject()) {
      throwUnexpectedElement(context.path, "JSON object", element);
    }
    for (const auto &[key, value] : element.members()) {
      const DecodePath entryPath(context.path, key);
      insert(key, Codec<V>::decode(value, DecodeContext{context.settings, entryPath}));
    }
  }
  static json::JsonElement encode(const Map &value, const JsonSettings &settings) {
    json::JsonObject members;
    for (const auto &[key, item] : value) {
      members.set(key, Codec<V>::encode(item, settings));
    }
    return json::JsonElement::makeObject(std::move(members));
  }
  static void appendText(std::string &out, const Map &value) {
    out += '{';
    bool first = true;
    for (const auto &[key, item] : value) {
      if (!first) {
        out += ", ";
      }
      first = false;
      out += key;
      out += '=';
      Codec<V>::appendText(out, item);
    }
    out += '}';
  }
  static std::int32_t hash(const Map &value) {
    std::uint32_t sum = 0;
    for (const auto &[key, item] : value) {
      sum += static_cast<std::uint32_t>(hashText(key) ^ Codec<V>::hash(item));
    }
    return static_cast<std::int32_t>(sum);
  }
};
} // namespace detail

/// A map in insertion order: a JSON object whose members keep their order.
template <typename V> struct Codec<OrderedMap<V>> : detail::MapCodec<OrderedMap<V>, V> {
  static OrderedMap<V> decode(const json::JsonElement &element, const DecodeContext &context) {
    OrderedMap<V> result;
    detail::MapCodec<OrderedMap<V>, V>::decodeInto(
        element, context, [&](const std::string &key, V value) { result.set(key, std::move(value)); });
    return result;
  }
};

/// A map in key order: a JSON object.
template <typename V> struct Codec<std::map<std::string, V>> : detail::MapCodec<std::map<std::string, V>, V> {
  static std::map<std::string, V> decode(const json::JsonElement &element, const DecodeContext &context) {
    std::map<std::string, V> result;
    detail::MapCodec<std::map<std::string, V>, V>::decodeInto(
        element, context, [&](const std::string &key, V value) { result.insert_or_assign(key, std::move(value)); });
    return result;
  }
};

/// True for std::optional types: the nullable fields.
template <typename V> struct IsOptional : std::false_type {};
template <typename V> struct IsOptional<std::optional<V>> : std::true_type {};

/// The codec of one value type behind untyped pointers, so that a record's field table is plain data and the
/// loops over its fields are compiled once (RecordDescription.cpp) instead of in every source that names a record.
struct ValueOps {
  /// Decodes `element` into the V at `value`.
  void (*decode)(void *value, const json::JsonElement &element, const DecodeContext &context);
  json::JsonElement (*encode)(const void *value, const JsonSettings &settings);
  void (*appendText)(std::string &out, const void *value);
  std::int32_t (*hash)(const void *value);
  bool (*equals)(const void *left, const void *right);
  /// JSON null is a value of V (std::optional).
  bool nullable;
};

/// Codec<V> behind ValueOps. Its functions are defined out of line so that the `extern template` declarations
/// below keep the common value types from being compiled again in every record's source.
template <typename V> struct ErasedCodec {
  static void decode(void *value, const json::JsonElement &element, const DecodeContext &context);
  static json::JsonElement encode(const void *value, const JsonSettings &settings);
  static void appendText(std::string &out, const void *value);
  static std::int32_t hash(const void *value);
  static bool equals(const void *left, const void *right);
  static const ValueOps ops;
};

template <typename V>
void ErasedCodec<V>::decode(void *value, const json::JsonElement &element, const DecodeContext &context) {
  *static_cast<V *>(value) = Codec<V>::decode(element, context);
}
template <typename V> json::JsonElement ErasedCodec<V>::encode(const void *value, const JsonSettings &settings) {
  return Codec<V>::encode(*static_cast<const V *>(value), settings);
}
template <typename V> void ErasedCodec<V>::appendText(std::string &out, const void *value) {
  Codec<V>::appendText(out, *static_cast<const V *>(value));
}
template <typename V> std::int32_t ErasedCodec<V>::hash(const void *value) {
  return Codec<V>::hash(*static_cast<const V *>(value));
}
template <typename V> bool ErasedCodec<V>::equals(const void *left, const void *right) {
  return *static_cast<const V *>(left) == *static_cast<const V *>(right);
}
template <typename V>
const ValueOps ErasedCodec<V>::ops{&ErasedCodec<V>::decode, &ErasedCodec<V>::encode, &ErasedCodec<V>::appendText,
                                   &ErasedCodec<V>::hash,   &ErasedCodec<V>::equals, IsOptional<V>::value};

// The value types most fields have; compiled once in Codec.cpp.
extern template struct ErasedCodec<std::string>;
extern template struct ErasedCodec<bool>;
extern template struct ErasedCodec<std::int16_t>;
extern template struct ErasedCodec<std::int32_t>;
extern template struct ErasedCodec<std::int64_t>;
extern template struct ErasedCodec<double>;
extern template struct ErasedCodec<json::JsonElement>;
extern template struct ErasedCodec<std::optional<std::string>>;
extern template struct ErasedCodec<std::optional<bool>>;
extern template struct ErasedCodec<std::optional<std::int32_t>>;
extern template struct ErasedCodec<std::vector<std::string>>;
extern template struct ErasedCodec<std::optional<std::vector<std::string>>>;
extern template struct ErasedCodec<std::vector<std::vector<std::string>>>;
extern template struct ErasedCodec<OrderedMap<std::string>>;
extern template struct ErasedCodec<std::optional<OrderedMap<std::string>>>;
extern template struct ErasedCodec<OrderedMap<std::vector<std::string>>>;
extern template struct ErasedCodec<OrderedMap<std::int32_t>>;
extern template struct ErasedCodec<OrderedMap<json::JsonElement>>;

} // namespace cli::tools::records
