#pragma once

#include "cli/platform/PositionIndex.hpp"
#include "cli/tools/records/Codec.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace cli::tools::records {

/// A set that keeps its elements in the order of their first insertion; a repeated element is kept once.
/// Lookups go through a hash index, so filling a set with n elements takes time in proportion to n.
template <typename V> class OrderedSet {
public:
  using const_iterator = typename std::vector<V>::const_iterator;

  OrderedSet() = default;
  OrderedSet(std::initializer_list<V> elements) {
    for (const V &element : elements) {
      insert(element);
    }
  }

  /// Appends `element` unless the set holds it already; returns whether it was added.
  bool insert(V element) {
    if (contains(element)) {
      return false;
    }
    elements_.push_back(std::move(element));
    index_.added(elements_.size(), elementAt());
    return true;
  }

  bool contains(const V &element) const {
    return index_.find(element, elements_.size(), elementAt()) != platform::PositionIndex<V>::kNotFound;
  }

  const std::vector<V> &elements() const noexcept { return elements_; }
  const_iterator begin() const noexcept { return elements_.begin(); }
  const_iterator end() const noexcept { return elements_.end(); }
  std::size_t size() const noexcept { return elements_.size(); }
  bool empty() const noexcept { return elements_.empty(); }

  /// Sets are equal when they hold the same elements, whatever their order.
  friend bool operator==(const OrderedSet &left, const OrderedSet &right) {
    return left.size() == right.size() &&
           std::all_of(left.begin(), left.end(), [&](const V &element) { return right.contains(element); });
  }

private:
  auto elementAt() const {
    return [this](std::size_t position) -> const V & { return elements_[position]; };
  }

  std::vector<V> elements_;
  platform::PositionIndex<V> index_;
};

/// A set: a JSON array whose repeated elements are read once; text "[a, b]"; the hash is the sum of the element
/// hashes, so that it ignores order as equality does.
template <typename V> struct Codec<OrderedSet<V>> {
  static OrderedSet<V> decode(const json::JsonElement &element, const DecodeContext &context) {
    OrderedSet<V> result;
    for (V &item : Codec<std::vector<V>>::decode(element, context)) {
      result.insert(std::move(item));
    }
    return result;
  }
  static json::JsonElement encode(const OrderedSet<V> &value, const JsonSettings &settings) {
    return Codec<std::vector<V>>::encode(value.elements(), settings);
  }
  static void appendText(std::string &out, const OrderedSet<V> &value) {
    Codec<std::vector<V>>::appendText(out, value.elements());
  }
  static std::int32_t hash(const OrderedSet<V> &value) {
    std::uint32_t sum = 0;
    for (const V &element : value) {
      sum += static_cast<std::uint32_t>(Codec<V>::hash(element));
    }
    return static_cast<std::int32_t>(sum);
  }
};

} // namespace cli::tools::records
