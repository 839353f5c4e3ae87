/*
 * Checks a string key. The text of any JSON primitive is accepted, and the optional validator then
 * decides. Other kinds get the kind mismatch message.
 */
#include "cli/config/validation/VString.hpp"

namespace cli::config::validation {

std::optional<std::string> VString::validate(const std::string &path, const tools::json::JsonElement &element,
                                             bool single) const {
  if (!element.isPrimitive()) {
    return kindMismatch(path, single, "string");
  }
  return validator_ ? validator_(element.content(), key(), path) : std::nullopt;
}

} // namespace cli::config::validation
