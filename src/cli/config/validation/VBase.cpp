/*
 * Builds the kind mismatch message. When `single` is false it returns none, so a node that is one
 * of several alternatives for a key never reports a wrong JSON kind itself.
 */
#include "cli/config/validation/VBase.hpp"

#include "cli/config/validation/Validation.hpp"

namespace cli::config::validation {

std::optional<std::string> VBase::kindMismatch(const std::string &path, bool single, std::string_view expected) const {
  if (!single) {
    return std::nullopt;
  }
  return "[TYPE] The element `" + createPath({path, key()}) + "` is required to be " + std::string(expected) + ".";
}

} // namespace cli::config::validation
