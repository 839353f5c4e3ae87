/*
 * Checks an array node. Anything that is not an array gets the kind mismatch message. Each item is
 * checked against the wildcard children, and no item name is excluded.
 */
#include "cli/config/validation/VArray.hpp"

namespace cli::config::validation {

std::optional<std::string> VArray::validate(const std::string &path, const tools::json::JsonElement &element,
                                            bool single) const {
  if (!element.isArray()) {
    return kindMismatch(path, single, "JSON array");
  }
  return validateSubtypes(path, element, {});
}

} // namespace cli::config::validation
