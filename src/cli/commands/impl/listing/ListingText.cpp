/*
 * Text helpers for the listings: blank option values become none, and item lists become one line.
 */
#include "cli/commands/impl/listing/ListingText.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::commands::impl::listing {

std::optional<std::string> givenOrNone(std::string value) {
  if (platform::unicode::isBlank(value)) {
    return std::nullopt;
  }
  return value;
}

std::string joinedBySpace(const std::vector<std::string> &items) {
  std::string result;
  for (std::size_t index = 0; index < items.size(); ++index) {
    // Only items after the first get a leading space, so {"a","b"} gives "a b" and an empty list
    // gives "".
    result += (index > 0 ? " " : "") + items[index];
  }
  return result;
}

} // namespace cli::commands::impl::listing
