#pragma once

#include "cli/tools/records/OrderedMap.hpp"

#include <string>
#include <string_view>

namespace cli::config {

/// `text` with every "${name}" or "${name|default}" (one or more characters other than "}" between the braces,
/// line breaks included) replaced, left to right without overlap and without rescanning: by the parameter
/// `name` when `params` holds it (even an empty value), else by the default exactly as written when it is not
/// blank, else left as it is. The inner text is split at its first "|"; neither part is trimmed. Runs in time
/// linear in the text and uses no recursion.
std::string substituteParameters(std::string_view text, const tools::records::OrderedMap<std::string> &params);

} // namespace cli::config
