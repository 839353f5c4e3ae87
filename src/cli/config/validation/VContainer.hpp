#pragma once

#include "cli/config/validation/VBase.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cli::config::validation {

class VObject;
class VArray;

/// A node with children: an object's keys, or the wildcard ("*") shapes of an array's items or an object's
/// entries. Several children with one key are alternative shapes of that key. Children are shared, not owned
/// alone: addFrom puts the same node into several containers.
class VContainer : public VBase {
public:
  using VBase::VBase;

  /// The children in the order they were added.
  const std::vector<std::shared_ptr<VBase>> &children() const noexcept { return children_; }

  /// Appends `node` (used for nodes that have no builder, such as VInt).
  void add(std::shared_ptr<VBase> node) { children_.push_back(std::move(node)); }
  /// Appends a wildcard string shape with the given allowed-value list id.
  void stringSubtype(std::optional<std::string> enumType);
  /// Appends a wildcard object shape configured by `configure`.
  void objSubtype(const std::function<void(VObject &)> &configure);
  /// Appends a wildcard array shape configured by `configure`.
  void arraySubtype(const std::function<void(VArray &)> &configure);
  /// Appends every child of `other`, in order (the same node objects).
  void addFrom(const VContainer &other);
  /// Appends the children of `node` when it is an object; any other node adds nothing.
  void addFrom(const std::shared_ptr<VBase> &node);

  /// Checks every entry of an object (or item of an array, named "[i]") that `seen` does not account for and
  /// whose name does not start with "$" against the wildcard children. Returns the message of the last
  /// failing entry: a content message of a wildcard child whose kind fits, else "The element `<path>` is
  /// required to be <kinds>.".
  std::optional<std::string> validateSubtypes(const std::string &path, const tools::json::JsonElement &element,
                                              const std::set<std::string> &seen) const;

private:
  std::optional<std::string> validateEntry(const std::string &entryPath, const tools::json::JsonElement &value) const;

  std::vector<std::shared_ptr<VBase>> children_;
};

} // namespace cli::config::validation
