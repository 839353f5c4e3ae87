/*
 * Appends one "key=value" item to the builder's one-line text, putting ", " between items and
 * dropping any item whose value is blank.
 */
#include "cli/validations/ConfigStringBuilder.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::validations {

void ConfigStringBuilder::append(std::string_view key, std::string_view value) {
  if (platform::unicode::isBlank(value)) {
    return;
  }
  if (!platform::unicode::isBlank(text_.str())) {
    text_ += ", ";
  }
  text_ += key;
  text_ += "=";
  text_ += value;
}

} // namespace cli::validations
