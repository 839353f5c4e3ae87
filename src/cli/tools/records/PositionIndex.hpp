#pragma once

#include "cli/platform/KeyedHash.hpp"

#include <cstddef>
#include <functional>
#include <unordered_map>

namespace cli::tools::records {

/// Where each key of an insertion-ordered container sits in the container's vector. The ordered containers
/// keep one beside their entries, so that finding a key, and with it reading a reply, does not slow down as
/// the container grows. The keys often come from outside the program, so they are hashed with the run's secret key:
/// keys crafted to share a bucket would make every insertion walk all the others. Text keys are looked up by
/// std::string_view without a copy.
template <typename Key>
using PositionIndex = std::unordered_map<Key, std::size_t, platform::KeyedHash, std::equal_to<>>;

} // namespace cli::tools::records
