/*
 * Small text helpers: givenOrNone turns a blank option value into none, and joined glues items
 * together with the separator placed only between neighbours.
 */
#include "cli/tools/Strings.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::tools {

std::optional<std::string> givenOrNone(std::string value) {
  if (platform::unicode::isBlank(value)) {
    return std::nullopt;
  }
  return value;
}

std::string joined(const std::vector<std::string> &items, std::string_view separator) {
  std::string result;
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (index > 0) {
      result += separator;
    }
    result += items[index];
  }
  return result;
}

} // namespace cli::tools
