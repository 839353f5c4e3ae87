#pragma once

#include "cli/platform/PositionIndex.hpp"
#include "cli/tools/records/Codec.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace cli::tools::records {

/// A map from 32-bit integers to V that keeps its entries in insertion order. A key occurs at most once.
/// Lookups go through a hash index, so filling a map with n keys takes time in proportion to n.
template <typename V> class IntKeyMap {
public:
  using Entry = std::pair<std::int32_t, V>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  IntKeyMap() = default;
  IntKeyMap(std::initializer_list<Entry> entries) {
    for (const Entry &entry : entries) {
      set(entry.first, entry.second);
    }
  }

  /// Sets the value of `key`: an existing key keeps its position, a new one is appended.
  void set(std::int32_t key, V value) {
    if (V *existing = find(key)) {
      *existing = std::move(value);
    } else {
      entries_.emplace_back(key, std::move(value));
      index_.added(entries_.size(), keyAt());
    }
  }

  /// The value of `key`, or nullptr.
  const V *find(std::int32_t key) const {
    const std::size_t position = index_.find(key, entries_.size(), keyAt());
    return position == platform::PositionIndex<std::int32_t>::kNotFound ? nullptr : &entries_[position].second;
  }
  V *find(std::int32_t key) {
    const std::size_t position = index_.find(key, entries_.size(), keyAt());
    return position == platform::PositionIndex<std::int32_t>::kNotFound ? nullptr : &entries_[position].second;
  }

  const std::vector<Entry> &entries() const noexcept { return entries_; }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }
  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }

  /// Maps are equal when they hold the same keys with equal values, whatever their order.
  friend bool operator==(const IntKeyMap &left, const IntKeyMap &right) {
    return left.size() == right.size() && std::all_of(left.begin(), left.end(), [&](const Entry &entry) {
             const V *other = right.find(entry.first);
             return other != nullptr && *other == entry.second;
           });
  }

private:
  auto keyAt() const {
    return [this](std::size_t position) { return entries_[position].first; };
  }

  std::vector<Entry> entries_;
  platform::PositionIndex<std::int32_t> index_;
};

namespace detail {
/// The key of a member name written as a decimal 32-bit integer; throws json::JsonException for any other name.
std::int32_t intKeyOf(const std::string &name, const DecodePath &path);
} // namespace detail

/// A map keyed by integers: a JSON object whose member names are the keys in decimal; text "{k=v, k2=v2}";
/// the hash is the sum of (key hash ^ value hash), so that it ignores order as equality does.
template <typename V> struct Codec<IntKeyMap<V>> {
  static IntKeyMap<V> decode(const json::JsonElement &element, const DecodeContext &context) {
    if (!element.isObject()) {
      throwUnexpectedElement(context.path, "JSON object", element);
    }
    IntKeyMap<V> result;
    for (const auto &[name, value] : element.members()) {
      const DecodePath entryPath(context.path, name);
      std::int32_t key = detail::intKeyOf(name, entryPath);
      result.set(key, Codec<V>::decode(value, DecodeContext{context.settings, entryPath}));
    }
    return result;
  }
  static json::JsonElement encode(const IntKeyMap<V> &value, const JsonSettings &settings) {
    json::JsonObject members;
    for (const auto &[key, item] : value) {
      members.set(std::to_string(key), Codec<V>::encode(item, settings));
    }
    return json::JsonElement::makeObject(std::move(members));
  }
  static void appendText(std::string &out, const IntKeyMap<V> &value) {
    out += '{';
    bool first = true;
    for (const auto &[key, item] : value) {
      out += first ? "" : ", ";
      first = false;
      out += std::to_string(key);
      out += '=';
      Codec<V>::appendText(out, item);
    }
    out += '}';
  }
  static std::int32_t hash(const IntKeyMap<V> &value) {
    std::uint32_t sum = 0;
    for (const auto &[key, item] : value) {
      sum += static_cast<std::uint32_t>(key ^ Codec<V>::hash(item));
    }
    return static_cast<std::int32_t>(sum);
  }
};

} // namespace cli::tools::records
