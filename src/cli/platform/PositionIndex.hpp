#pragma once

#include "cli/platform/KeyedHash.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>

namespace cli::platform {

/// Where each key of an insertion-ordered container sits in the container's vector. The ordered containers
/// keep one beside their entries, so that finding a key, and with it reading a reply, does not slow down as
/// the container grows. The keys often come from outside the program, so they are hashed with the run's secret
/// key: keys crafted to share a bucket would make every insertion walk all the others. A container of a few
/// dozen entries (the variables of one file, most objects of a reply) is searched by comparing its keys instead
/// and has no hash table at all: that is quicker than hashing, keeps small containers small, and so few keys
/// cannot be made to collide. Text keys are looked up by std::string_view without a copy.
template <typename Key> class PositionIndex {
public:
  using Map = std::unordered_map<Key, std::size_t, KeyedHash, std::equal_to<>>;
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  /// From this many entries on, keys are found through the hash table.
  static constexpr std::size_t kHashedFrom = 48;

  PositionIndex() = default;
  PositionIndex(const PositionIndex &other)
      : positions_(other.positions_ ? std::make_unique<Map>(*other.positions_) : nullptr) {}
  PositionIndex(PositionIndex &&) noexcept = default;
  PositionIndex &operator=(const PositionIndex &other) {
    if (this != &other) {
      positions_ = other.positions_ ? std::make_unique<Map>(*other.positions_) : nullptr;
    }
    return *this;
  }
  PositionIndex &operator=(PositionIndex &&) noexcept = default;
  ~PositionIndex() = default;

  /// The position of `key` among the container's `count` entries, whose keys `keyAt(position)` gives; kNotFound
  /// when none holds it.
  template <typename Lookup, typename KeyAt>
  std::size_t find(const Lookup &key, std::size_t count, const KeyAt &keyAt) const {
    if (!positions_) {
      for (std::size_t position = 0; position < count; ++position) {
        if (keyAt(position) == key) {
          return position;
        }
      }
      return kNotFound;
    }
    const auto found = positions_->find(key);
    return found == positions_->end() ? kNotFound : found->second;
  }

  /// Takes note of the entry just appended: the container now holds `count` entries, the last one new.
  template <typename KeyAt> void added(std::size_t count, const KeyAt &keyAt) {
    if (positions_) {
      positions_->emplace(keyAt(count - 1), count - 1);
    } else if (count >= kHashedFrom) {
      positions_ = std::make_unique<Map>();
      positions_->reserve(2 * count);
      for (std::size_t position = 0; position < count; ++position) {
        positions_->emplace(keyAt(position), position);
      }
    }
  }

  /// The hash table itself; null below kHashedFrom entries.
  const Map *hashed() const noexcept { return positions_.get(); }

private:
  std::unique_ptr<Map> positions_;
};

} // namespace cli::platform
