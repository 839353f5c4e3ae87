#pragma once

#include <string>
#include <string_view>

// Small text checks of option values.
namespace cli::commands {

/// True when `text` is empty or made of white space only; such an option value counts as not given.
bool isBlank(std::string_view text);

/// `text` without white space at both ends.
std::string_view trim(std::string_view text);

} // namespace cli::commands
