#pragma once

#include <optional>
#include <string>
#include <vector>

// Small text helpers of the listings.
namespace cli::commands::impl::listing {

/// `value`, or none when it is blank (an option that was not given).
std::optional<std::string> givenOrNone(std::string value);

/// The items joined with single spaces.
std::string joinedBySpace(const std::vector<std::string> &items);

} // namespace cli::commands::impl::listing
