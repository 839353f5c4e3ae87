#pragma once

#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/json/JsonElement.hpp"
#include "cli/tools/records/Codec.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Declarative JSON records.
//
// A record is a plain struct with public fields, member initialisers for its defaults and a defaulted
// operator==. It lists its fields once, in declaration order, in a static `description()` (named
// `recordDescription()` instead when a field is called `description`); decoding, encoding,
// the text form "Name(field=value, ...)" and the hash all follow from that one table:
//
//   struct Remap {
//     std::string type;
//     std::optional<std::string> flatten;
//     std::vector<std::string> features;
//
//     friend bool operator==(const Remap &, const Remap &) = default;
//     static const records::RecordDescription<Remap> &description();
//   };
//
//   // In the .cpp:
//   const records::RecordDescription<Remap> &Remap::description() {
//     static const auto description = records::RecordDescription<Remap>("Remap", "com.example.Remap")
//                                         .field("type", &Remap::type, records::kRequired)
//                                         .field("flatten", &Remap::flatten)
//                                         .field("features", &Remap::features, records::normalisedBy(&commaList));
//     return description;
//   }
//
//   Remap remap = records::fromJson<Remap>(text, tools::preparedJson());      // or decode<Remap>(element, ...)
//   std::string json = records::toJson(remap, tools::defaultJson());          // {"type":"x"}
//   std::string form = records::toString(remap);   // Remap(type=x, flatten=null, features=[])
//   auto list = records::decode<std::vector<Remap>>(element, tools::preparedJson());
//
// Rules that follow from the table:
// - Decoding: the value must be a JSON object; members may come in any order; a key that the record does not
//   declare is skipped when the settings ignore unknown keys, else an error; a missing optional field keeps its
//   default (its value in a default-constructed record); all missing kRequired fields are named in one error
//   together with the serial name. std::optional fields are nullable: JSON null gives no value. Any other
//   field refuses null unless its normaliser rewrites it.
// - normalisedBy(f): the key's element tree is rewritten by f before it is decoded; f is not called for null
//   into a nullable field. Encoding writes the canonical shape of the field's type.
// - Encoding: keys in declaration order; required fields always; optional ones when the settings encode
//   defaults or the value differs from the default; a null that is written is written as null unless the
//   settings turn explicit nulls off.
// - Text form: strings as they are, booleans true/false, no value null, lists [a, b], maps {k=v}, nested
//   records in their own text form. Hash: 31 * h + field hash over the fields in order (32-bit wrapping).
// Value types: see Codec.hpp (text, bool, integers, double, optional, vector, OrderedMap, std::map,
// json::JsonElement, described records; specialise Codec<V> for more).
namespace cli::tools::records {

/// Rewrites the element tree of one key into the canonical shape of its field's type.
using Normaliser = json::JsonElement (*)(const json::JsonElement &);

/// How one field is read.
struct FieldOptions {
  /// The key must be present in the JSON object; it has no default and is always encoded.
  bool required = false;
  /// Rewrites the key's element before it is decoded; null when none.
  Normaliser normaliser = nullptr;
};

/// A required field.
inline constexpr FieldOptions kRequired{.required = true, .normaliser = nullptr};
/// An optional field read through `normaliser`.
constexpr FieldOptions normalisedBy(Normaliser normaliser) {
  return FieldOptions{.required = false, .normaliser = normaliser};
}

/// The declaration of one field, as listed by RecordDescription::fields.
struct FieldInfo {
  std::string key;
  bool required = false;
  bool nullable = false;
};

/// The untyped field table behind RecordDescription<T>: fields are found by their byte offset inside the record
/// and read through their value type's ValueOps, so that decoding, encoding, the text form and the hash are
/// compiled once here rather than once per record in every source that includes a record.
class RecordTable {
public:
  /// `defaults` is a default-constructed record that outlives the table.
  RecordTable(std::string name, std::string serialName, const void *defaults);

  /// Appends a field whose value lies `offset` bytes into the record.
  void addField(std::string key, std::size_t offset, const ValueOps &ops, FieldOptions options);

  const std::string &name() const noexcept { return name_; }
  const std::string &serialName() const noexcept { return serialName_; }
  std::vector<FieldInfo> fields() const;

  /// Decodes the members of a JSON object into the default-constructed record at `record`.
  void decodeInto(void *record, const json::JsonElement &element, const DecodeContext &context) const;
  json::JsonElement encode(const void *record, const JsonSettings &settings) const;
  void appendText(std::string &out, const void *record) const;
  std::int32_t hash(const void *record) const;

private:
  struct Field {
    std::string key;
    std::size_t offset;
    const ValueOps *ops;
    FieldOptions options;
  };

  std::string name_;
  std::string serialName_;
  const void *defaults_;
  std::vector<Field> fields_;
  std::unordered_map<std::string, std::size_t> index_;
};

/// The field table of record type T, from which its codec follows. Built once per record (see the comment at
/// the top of this file); read-only afterwards, so it may be shared between threads.
template <typename T> class RecordDescription {
public:
  /// `name` is the record's name in its text form; `serialName` names it in decoding errors.
  RecordDescription(std::string name, std::string serialName)
      : table_(std::move(name), std::move(serialName), &defaultRecord()) {}

  /// Appends the field `key` held in `member`. Fields are encoded and written in the order of these calls.
  template <typename V> RecordDescription &field(std::string key, V T::*member, FieldOptions options = {}) & {
    static_assert(Encodable<V>, "the field's type has no Codec");
    const T &defaults = defaultRecord();
    const auto offset = static_cast<std::size_t>(reinterpret_cast<const unsigned char *>(&(defaults.*member)) -
                                                 reinterpret_cast<const unsigned char *>(&defaults));
    table_.addField(std::move(key), offset, ErasedCodec<V>::ops, options);
    return *this;
  }
  template <typename V> RecordDescription &&field(std::string key, V T::*member, FieldOptions options = {}) && {
    field(std::move(key), member, options);
    return std::move(*this);
  }

  const std::string &name() const noexcept { return table_.name(); }
  const std::string &serialName() const noexcept { return table_.serialName(); }

  /// The declared fields in order.
  std::vector<FieldInfo> fields() const { return table_.fields(); }

  /// Decodes a record from a JSON object. Throws json::JsonException (or what a normaliser throws).
  T decode(const json::JsonElement &element, const DecodeContext &context) const {
    T record{};
    table_.decodeInto(&record, element, context);
    return record;
  }

  /// Encodes a record as a JSON object under `settings`.
  json::JsonElement encode(const T &record, const JsonSettings &settings) const {
    return table_.encode(&record, settings);
  }

  /// Appends the text form "Name(field=value, ...)".
  void appendText(std::string &out, const T &record) const { table_.appendText(out, &record); }

  /// The hash: 31 * h + field hash over the fields in order.
  std::int32_t hash(const T &record) const { return table_.hash(&record); }

private:
  static const T &defaultRecord() {
    static const T defaults{};
    return defaults;
  }

  RecordTable table_;
};

/// A record type that lists its fields in `static const RecordDescription<T> &description()`, or, when one of
/// its fields is itself called `description`, in `static const RecordDescription<T> &recordDescription()`.
template <typename T>
concept DescribedRecord = requires {
  { T::description() } -> std::same_as<const RecordDescription<T> &>;
}
|| requires {
  { T::recordDescription() } -> std::same_as<const RecordDescription<T> &>;
};

/// The field table of a described record.
template <DescribedRecord T> const RecordDescription<T> &descriptionOf() {
  if constexpr (requires { T::recordDescription(); }) {
    return T::recordDescription();
  } else {
    return T::description();
  }
}

/// The codec of every described record.
template <DescribedRecord T> struct Codec<T> {
  static T decode(const json::JsonElement &element, const DecodeContext &context) {
    return descriptionOf<T>().decode(element, context);
  }
  static json::JsonElement encode(const T &value, const JsonSettings &settings) {
    return descriptionOf<T>().encode(value, settings);
  }
  static void appendText(std::string &out, const T &value) { descriptionOf<T>().appendText(out, value); }
  static std::int32_t hash(const T &value) { return descriptionOf<T>().hash(value); }
};

/// Decodes a value of type V (a record, a list of records, ...) from an element tree under `settings`.
/// Throws json::JsonException.
template <Encodable V> V decode(const json::JsonElement &element, const JsonSettings &settings) {
  const DecodePath root;
  return Codec<V>::decode(element, DecodeContext{settings, root});
}

/// Parses `text` with `settings` and decodes a value of type V from it. Throws json::JsonException.
template <Encodable V> V fromJson(std::string_view text, const JsonSettings &settings) {
  return decode<V>(tools::parse(text, settings), settings);
}

/// The element tree of `value` under `settings`.
template <Encodable V> json::JsonElement encode(const V &value, const JsonSettings &settings) {
  return Codec<V>::encode(value, settings);
}

/// The JSON text of `value` under `settings` (compact or indented as they say).
template <Encodable V> std::string toJson(const V &value, const JsonSettings &settings) {
  return tools::write(Codec<V>::encode(value, settings), settings);
}

/// The text form of `value`, such as "Remap(type=x, flatten=null)".
template <Encodable V> std::string toString(const V &value) {
  std::string out;
  Codec<V>::appendText(out, value);
  return out;
}

/// The 32-bit hash of `value`.
template <Encodable V> std::int32_t hashCode(const V &value) { return Codec<V>::hash(value); }

/// A hash functor for unordered containers of encodable values.
struct Hash {
  template <Encodable V> std::size_t operator()(const V &value) const {
    return static_cast<std::size_t>(static_cast<std::uint32_t>(hashCode(value)));
  }
};

} // namespace cli::tools::records
