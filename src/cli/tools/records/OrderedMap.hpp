#pragma once

#include "cli/platform/PositionIndex.hpp"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli::tools::records {

/// A map from text to V that keeps its entries in insertion order (the order of a JSON object as read). A key
/// occurs at most once. Lookups go through a hash index, so filling a map with n keys takes time in proportion to n.
template <typename V> class OrderedMap {
public:
  using Entry = std::pair<std::string, V>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<Entry> entries) {
    for (const Entry &entry : entries) {
      set(entry.first, entry.second);
    }
  }

  /// Sets the value of `key`: an existing key keeps its position, a new one is appended.
  void set(std::string key, V value) {
    if (V *existing = find(key)) {
      *existing = std::move(value);
    } else {
      entries_.emplace_back(std::move(key), std::move(value));
      index_.added(entries_.size(), keyAt());
    }
  }

  /// The value of `key`, or nullptr.
  const V *find(std::string_view key) const {
    const std::size_t position = index_.find(key, entries_.size(), keyAt());
    return position == platform::PositionIndex<std::string>::kNotFound ? nullptr : &entries_[position].second;
  }
  V *find(std::string_view key) {
    const std::size_t position = index_.find(key, entries_.size(), keyAt());
    return position == platform::PositionIndex<std::string>::kNotFound ? nullptr : &entries_[position].second;
  }
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  const std::vector<Entry> &entries() const noexcept { return entries_; }
  const_iterator begin() const noexcept { return entries_.begin(); }
  const_iterator end() const noexcept { return entries_.end(); }
  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }

  /// Maps are equal when they hold the same keys with equal values, whatever their order.
  friend bool operator==(const OrderedMap &left, const OrderedMap &right) {
    if (left.size() != right.size()) {
      return false;
    }
    for (const Entry &entry : left.entries_) {
      const V *other = right.find(entry.first);
      if (other == nullptr || !(*other == entry.second)) {
        return false;
      }
    }
    return true;
  }

private:
  auto keyAt() const {
    return [this](std::size_t position) -> const std::string & { return entries_[position].first; };
  }

  std::vector<Entry> entries_;
  platform::PositionIndex<std::string> index_;
};

} // namespace cli::tools::records
