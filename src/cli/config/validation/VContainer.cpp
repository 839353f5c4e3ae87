/*
 * Builds a container's wildcard children and checks a container's unnamed entries against them.
 * validateSubtypes walks an object's members or an array's items, gives each a path, and passes it
 * to validateEntry. validateEntry tries every wildcard child in order until one accepts. It
 * prefers the first content message over messages that only report a wrong kind, and falls back to
 * listing the accepted kinds.
 */
#include "cli/config/validation/VContainer.hpp"

#include "cli/config/validation/VArray.hpp"
#include "cli/config/validation/VObject.hpp"
#include "cli/config/validation/VString.hpp"
#include "cli/config/validation/Validation.hpp"

namespace cli::config::validation {

void VContainer::stringSubtype(std::optional<std::string> enumType) {
  children_.push_back(
      std::make_shared<VString>("*", false, std::nullopt, "", "", std::move(enumType), Validator<std::string>()));
}

// `configure` fills the node before it is appended, so the container never holds a child whose
// shape is still being built.
void VContainer::objSubtype(const std::function<void(VObject &)> &configure) {
  auto node = std::make_shared<VObject>("*", "", "");
  configure(*node);
  children_.push_back(std::move(node));
}

void VContainer::arraySubtype(const std::function<void(VArray &)> &configure) {
  auto node = std::make_shared<VArray>("*", "", "");
  configure(*node);
  children_.push_back(std::move(node));
}

// Copies the shared pointers, not the nodes. A shape kept in a holder therefore appears, as the
// same object, in every container that takes it.
void VContainer::addFrom(const VContainer &other) {
  children_.insert(children_.end(), other.children_.begin(), other.children_.end());
}

// Given an object, this appends the object's own keys, not the object itself. The receiving object
// then takes the shape of one such object instead of using it as the shape of its entries.
void VContainer::addFrom(const std::shared_ptr<VBase> &node) {
  if (const auto *object = dynamic_cast<const VObject *>(node.get())) {
    addFrom(static_cast<const VContainer &>(*object));
  }
}

std::optional<std::string> VContainer::validateEntry(const std::string &entryPath,
                                                     const tools::json::JsonElement &value) const {
  std::optional<std::string> contentMessage;
  std::string kinds;
  bool anyWildcard = false;
  // Only wildcard children take part; named children are checked by VObject::validate.
  for (const auto &child : children_) {
    if (child->key() != "*") {
      continue;
    }
    kinds += anyWildcard ? ", " : "";
    kinds += child->kindName();
    anyWildcard = true;
    // Passes true for `single` so that a wrong kind yields a "[TYPE]" message instead of none.
    // Example: the value ["a"] against a string shape, then an array-of-strings shape: the string
    // shape reports "[TYPE]", the array shape accepts, and none is returned.
    std::optional<std::string> message = child->validate(entryPath, value, true);
    if (!message) {
      return std::nullopt;
    }
    // Only the first content message is kept. A "[TYPE]" message merely shows that this shape's
    // kind did not fit.
    if (!contentMessage && !message->starts_with("[TYPE]")) {
      contentMessage = std::move(message);
    }
  }
  if (contentMessage) {
    return contentMessage;
  }
  // Reached only when no wildcard child accepted and none gave a content message. With string and
  // JSON array shapes, it reads "... is required to be string, JSON array.".
  return "The element `" + entryPath + "` is required to be " + kinds + ".";
}

std::optional<std::string> VContainer::validateSubtypes(const std::string &path,
                                                        const tools::json::JsonElement &element,
                                                        const std::set<std::string> &seen) const {
  std::optional<std::string> result;
  if (element.isObject()) {
    for (const auto &[name, value] : element.members()) {
      // Names already handled by the object's named keys, and names starting with "$", are left
      // alone.
      if (seen.contains(name) || name.starts_with("$")) {
        continue;
      }
      // Every entry is checked, and each failure overwrites the one before. The message returned
      // is therefore the one for the last failing entry, not the first.
      if (std::optional<std::string> message = validateEntry(createPath({path, key(), name}), value)) {
        result = std::move(message);
      }
    }
  } else if (element.isArray()) {
    const tools::json::JsonArray &items = element.items();
    for (std::size_t index = 0; index < items.size(); ++index) {
      const std::string name = "[" + std::to_string(index) + "]";
      if (std::optional<std::string> message = validateEntry(createPath({path, key(), name}), items[index])) {
        result = std::move(message);
      }
    }
  }
  return result;
}

} // namespace cli::config::validation
