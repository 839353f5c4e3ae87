#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers.
namespace cli::tools {

/// `value`, or none when it is blank (an option that was not given).
std::optional<std::string> givenOrNone(std::string value);

/// The items joined with `separator` between them.
std::string joined(const std::vector<std::string> &items, std::string_view separator = " ");

} // namespace cli::tools
