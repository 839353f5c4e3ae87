#pragma once

#include "cli/tools/json/JsonElement.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace cli::config::validation {

/// An extra check of a value whose JSON kind was accepted: called with the value, the node's key and the path
/// handed to the node (its parent's path); returns a message or none.
template <typename T>
using Validator =
    std::function<std::optional<std::string>(const T &value, const std::string &key, const std::string &path)>;

/// One node of a configuration model: the JSON key it describes ("*" for a wildcard entry or item, "" for a
/// root or a holder) and whether the key must be present. Nodes never change once a model is built.
class VBase {
public:
  VBase(std::string key, bool required) : key_(std::move(key)), required_(required) {}
  VBase(const VBase &) = delete;
  VBase &operator=(const VBase &) = delete;
  virtual ~VBase() = default;

  const std::string &key() const noexcept { return key_; }
  bool required() const noexcept { return required_; }

  /// Checks `element`, the value found under this node's key; `path` is the parent's path, `single` false when
  /// the node is one of several alternatives for its key. Returns none when it fits, else one message; a
  /// message for a wrong JSON kind starts with "[TYPE]" (and is given only when `single`).
  virtual std::optional<std::string> validate(const std::string &path, const tools::json::JsonElement &element,
                                              bool single) const = 0;

  /// The kind named in messages about wildcard children ("JSON object", "string", "int", ...).
  virtual std::string_view kindName() const = 0;

protected:
  /// "[TYPE] The element `<path.key>` is required to be <expected>." when `single`, else none.
  std::optional<std::string> kindMismatch(const std::string &path, bool single, std::string_view expected) const;

private:
  std::string key_;
  bool required_;
};

} // namespace cli::config::validation
