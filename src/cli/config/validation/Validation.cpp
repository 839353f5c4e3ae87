/*
 * Joins element paths for messages and creates the root and holder nodes that a model is built
 * from. Each factory runs its configure callback on a fresh keyless node before returning it.
 */
#include "cli/config/validation/Validation.hpp"

#include "cli/config/validation/VArray.hpp"
#include "cli/config/validation/VObject.hpp"
#include "cli/platform/Unicode.hpp"

namespace cli::config::validation {

std::string createPath(std::initializer_list<std::string_view> parts) {
  std::string result;
  for (std::string_view part : parts) {
    if (platform::unicode::isBlank(part) || part == "*") {
      continue;
    }
    // Example: {"upload", "files", "[0]"} gives "upload.files[0]"; {"", "*", "x"} gives "x".
    if (!part.starts_with("[") && !result.empty()) {
      result += '.';
    }
    result += part;
  }
  return std::string(platform::unicode::trim(result));
}

std::shared_ptr<VObject> root(const std::function<void(VObject &)> &configure) {
  auto node = std::make_shared<VObject>("", "", "");
  configure(*node);
  return node;
}

std::shared_ptr<VArray> container(const std::function<void(VArray &)> &configure) {
  auto node = std::make_shared<VArray>("", "", "");
  configure(*node);
  return node;
}

} // namespace cli::config::validation
