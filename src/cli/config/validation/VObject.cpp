/*
 * Builds object nodes and checks a JSON object against one. The builder methods wrap their
 * arguments in leaf or nested nodes and append them as children, in call order. validate checks
 * the named children in that order. It then either hands the remaining entries to
 * validateSubtypes, when a wildcard exists, or reports every undeclared key.
 */
#include "cli/config/validation/VObject.hpp"

#include "cli/config/validation/VArray.hpp"
#include "cli/config/validation/VBool.hpp"
#include "cli/config/validation/VString.hpp"
#include "cli/config/validation/Validation.hpp"
#include "cli/platform/Unicode.hpp"

#include <algorithm>
#include <set>
#include <vector>

namespace cli::config::validation {

void VObject::string(std::string key, bool required, std::optional<std::string> defaultValue, std::string title,
                     std::string description, std::optional<std::string> enumType, Validator<std::string> validator) {
  add(std::make_shared<VString>(std::move(key), required, std::move(defaultValue), std::move(title),
                                std::move(description), std::move(enumType), std::move(validator)));
}

void VObject::boolean(std::string key, std::optional<bool> defaultValue, std::string title, std::string description) {
  add(std::make_shared<VBool>(std::move(key), defaultValue, std::move(title), std::move(description)));
}

// `configure` runs on the new node before it is appended, so a nested object is complete when it
// joins its parent.
void VObject::obj(std::string key, std::string title, std::string description,
                  const std::function<void(VObject &)> &configure) {
  auto node = std::make_shared<VObject>(std::move(key), std::move(title), std::move(description));
  configure(*node);
  add(std::move(node));
}

void VObject::array(std::string key, std::string title, std::string description,
                    const std::function<void(VArray &)> &configure) {
  auto node = std::make_shared<VArray>(std::move(key), std::move(title), std::move(description));
  configure(*node);
  add(std::move(node));
}

std::optional<std::string> VObject::validate(const std::string &path, const tools::json::JsonElement &element,
                                             bool single) const {
  if (!element.isObject()) {
    return kindMismatch(path, single, "JSON object");
  }
  // Children receive this object's own path, so their messages name the full key path. For a root,
  // the key "" leaves `path` unchanged.
  const std::string ownPath = createPath({path, key()});
  std::set<std::string> seen;
  bool hasWildcard = false;
  for (const auto &child : children()) {
    if (child->key() == "*") {
      hasWildcard = true;
      continue;
    }
    // The count decides `single`. For a key declared several times, every child gets false, so a
    // child whose kind does not match the value returns no message. Only a shape of the matching
    // kind can then report.
    const auto count = std::count_if(children().begin(), children().end(),
                                     [&](const auto &other) { return other->key() == child->key(); });
    // The key counts as seen even when it is absent, so an absent optional key is never also
    // treated as unexpected or checked against wildcards.
    seen.insert(child->key());
    const tools::json::JsonElement *value = element.get(child->key());
    // A missing optional key is skipped. A missing required key ends the whole check at once with
    // its message.
    if (value == nullptr) {
      if (child->required()) {
        return "The element `" + createPath({path, key(), child->key()}) + "` is required but missing.";
      }
      continue;
    }
    if (std::optional<std::string> message = child->validate(ownPath, *value, count == 1)) {
      constexpr std::string_view kTypeMarker = "[TYPE]";
      // Example: "[TYPE] The element `upload.type` is required to be string." is returned as "The
      // element `upload.type` is required to be string.".
      if (message->starts_with(kTypeMarker)) {
        return std::string(platform::unicode::trim(std::string_view(*message).substr(kTypeMarker.size())));
      }
      return message;
    }
  }
  // With wildcards present, undeclared keys are checked as entries and are never reported as
  // unexpected.
  if (hasWildcard) {
    return validateSubtypes(path, element, seen);
  }
  std::vector<std::string> unexpected;
  for (const auto &[name, value] : element.members()) {
    if (!seen.contains(name) && !name.starts_with("$")) {
      unexpected.push_back("`" + createPath({path, key(), name}) + "`");
    }
  }
  if (unexpected.empty()) {
    return std::nullopt;
  }
  // Example: the undeclared keys a and b at the root give "Unexpected elements: `a`, `b`.". A
  // single key uses the singular form instead.
  if (unexpected.size() == 1) {
    return "Unexpected element: " + unexpected.front() + ".";
  }
  std::string joined;
  for (const std::string &name : unexpected) {
    joined += joined.empty() ? "" : ", ";
    joined += name;
  }
  return "Unexpected elements: " + joined + ".";
}

} // namespace cli::config::validation
