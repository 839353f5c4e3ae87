#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace cli::platform {

/// The 128-bit key of a SipHash, as the two little-endian 64-bit halves of its 16 bytes.
struct SipHashKey {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
};

/// SipHash-2-4 of `bytes` under `key`: a keyed function whose outputs cannot be steered to collide by someone who
/// does not know the key.
std::uint64_t sipHash24(std::string_view bytes, const SipHashKey &key) noexcept;

/// The key of this run: 16 random bytes taken once, on first use, from the kernel.
const SipHashKey &runHashKey() noexcept;

/// A hasher for unordered containers whose keys can be chosen by someone else (text read from a reply or a
/// file). Text keys go through SipHash under the run's key, so that nobody who did not see the key can build
/// keys that share a bucket; integer keys are hashed the same way over their bytes. It is transparent: a table
/// keyed by std::string is searched with a std::string_view without a copy.
struct KeyedHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return static_cast<std::size_t>(sipHash24(text, runHashKey()));
  }
  template <std::integral Integer> std::size_t operator()(Integer value) const noexcept {
    // Widened first, so that a key hashes alike whatever integer type carries it.
    const auto wide = static_cast<std::uint64_t>(value);
    std::array<char, sizeof wide> bytes{};
    for (std::size_t index = 0; index < bytes.size(); ++index) {
      bytes[index] = static_cast<char>(wide >> (8 * index));
    }
    return (*this)(std::string_view(bytes.data(), bytes.size()));
  }
};

/// An unordered map keyed by outside text (or integers), safe from keys crafted to collide.
template <typename Key, typename Value> using KeyedMap = std::unordered_map<Key, Value, KeyedHash, std::equal_to<>>;

/// An unordered set of outside text (or integers), safe from keys crafted to collide.
template <typename Key> using KeyedSet = std::unordered_set<Key, KeyedHash, std::equal_to<>>;

} // namespace cli::platform
