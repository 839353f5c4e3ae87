#pragma once

#include "cli/platform/KeyedHash.hpp"

#include <cstddef>
#include <functional>
#include <unordered_map>

namespace cli::tools::records {

/// Where each key of an insertion-ordered container sits in the container's vector. The ordered containers
/// keep one beside their entries, so that finding a key, and with it reading a reply, does not slow down as
/// the container grows. The keys often come from outside the program, so they are hashed with the run's secret
/// key: keys crafted to share a bucket would make every insertion walk all the others. A container of a few
/// entries (the variables of one file, most objects of a reply) is searched by comparing its keys instead: that
/// is quicker than one keyed hash, and so few keys cannot be made to collide. Text keys are looked up by
/// std::string_view without a copy.
template <typename Key> class PositionIndex {
public:
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  /// From this many entries on, keys are found through the hash index.
  static constexpr std::size_t kHashedFrom = 48;

  /// The position of `key` among the container's `count` entries, whose keys `keyAt(position)` gives; kNotFound
  /// when none holds it.
  template <typename Lookup, typename KeyAt>
  std::size_t find(const Lookup &key, std::size_t count, const KeyAt &keyAt) const {
    if (count < kHashedFrom) {
      for (std::size_t position = 0; position < count; ++position) {
        if (keyAt(position) == key) {
          return position;
        }
      }
      return kNotFound;
    }
    const auto found = positions_.find(key);
    return found == positions_.end() ? kNotFound : found->second;
  }

  /// Takes note of the entry just appended: the container now holds `count` entries, the last one new.
  template <typename KeyAt> void added(std::size_t count, const KeyAt &keyAt) {
    if (count < kHashedFrom) {
      return;
    }
    if (count == kHashedFrom) {
      positions_.reserve(2 * kHashedFrom);
      for (std::size_t position = 0; position + 1 < count; ++position) {
        positions_.emplace(keyAt(position), position);
      }
    }
    positions_.emplace(keyAt(count - 1), count - 1);
  }

  /// The hash index itself: empty below kHashedFrom entries.
  const auto &hashed() const noexcept { return positions_; }

private:
  std::unordered_map<Key, std::size_t, platform::KeyedHash, std::equal_to<>> positions_;
};

} // namespace cli::tools::records
