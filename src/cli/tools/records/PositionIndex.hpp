#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace cli::tools::records {

/// Hashes the keys of a PositionIndex; text keys are looked up by std::string_view without a copy.
struct PositionIndexHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  template <typename Key>
  requires(!std::convertible_to<const Key &, std::string_view>) std::size_t operator()(const Key &key) const
      noexcept(noexcept(std::hash<Key>{}(key))) {
    return std::hash<Key>{}(key);
  }
};

/// Where each key of an insertion-ordered container sits in the container's vector. The ordered containers
/// keep one beside their entries, so that finding a key, and with it reading a reply, does not slow down as
/// the container grows.
template <typename Key> using PositionIndex = std::unordered_map<Key, std::size_t, PositionIndexHash, std::equal_to<>>;

} // namespace cli::tools::records
