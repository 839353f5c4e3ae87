/*
 * Accepts a boolean key when the primitive's text, lowercased, is one of the six listed words.
 * Anything else, such as "1", "on" or an object, gets the "boolean" kind mismatch message.
 */
#include "cli/config/validation/VBool.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::config::validation {

std::optional<std::string> VBool::validate(const std::string &path, const tools::json::JsonElement &element,
                                           bool single) const {
  if (element.isPrimitive()) {
    const std::string lower = platform::unicode::toLowerCase(element.content());
    if (lower == "true" || lower == "false" || lower == "yes" || lower == "no" || lower == "y" || lower == "n") {
      return std::nullopt;
    }
  }
  return kindMismatch(path, single, "boolean");
}

} // namespace cli::config::validation
