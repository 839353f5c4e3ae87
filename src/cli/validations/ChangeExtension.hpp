#pragma once

#include <string>
#include <string_view>

namespace cli::validations {

// The target with its extension replaced by extension: the part of the last path segment before its last "."
// (the whole segment when it has none), then ".", then extension. Only the last segment counts, so
// "rel.2/strings" becomes "rel.2/strings.json", and an empty extension leaves a trailing ".".
std::string changeExtension(std::string_view target, std::string_view extension);

} // namespace cli::validations
