#pragma once

#include <string_view>

namespace cli::conditions {

/// Whether two texts compare equal; with ignoreCase character by character, ignoring letter case (texts of
/// different length are never equal).
bool textEquals(std::string_view left, std::string_view right, bool ignoreCase);
/// Whether `text` starts with `prefix`.
bool textStartsWith(std::string_view text, std::string_view prefix, bool ignoreCase);
/// Whether `text` ends with `suffix`.
bool textEndsWith(std::string_view text, std::string_view suffix, bool ignoreCase);
/// Whether `text` contains `part`; an empty part is contained in every text.
bool textContains(std::string_view text, std::string_view part, bool ignoreCase);

} // namespace cli::conditions
