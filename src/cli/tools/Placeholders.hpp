#pragma once

#include <string>
#include <string_view>

namespace cli::tools {

/// Decodes the placeholders of a transformation or condition parameter: trims whitespace from both ends, then
/// replaces "%comma%" by ",", "%space%" by " ", "%dollar%" by "$" and "%bracket%" by ">", one pass each in this
/// order (letter case counts). Never fails.
std::string replacePlaceholders(std::string_view text);

} // namespace cli::tools
