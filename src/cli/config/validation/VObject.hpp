#pragma once

#include "cli/config/validation/VContainer.hpp"

#include <functional>
#include <optional>
#include <string>

namespace cli::config::validation {

class VArray;

/// An object node: its named children are its keys, its wildcard children (if any) the shapes of every other
/// entry. Without wildcard children, keys it does not declare (unless they start with "$") are unexpected.
class VObject : public VContainer {
public:
  VObject(std::string key, std::string title, std::string description)
      : VContainer(std::move(key), false), title_(std::move(title)), description_(std::move(description)) {}

  const std::string &title() const noexcept { return title_; }
  const std::string &description() const noexcept { return description_; }

  /// Appends a string key.
  void string(std::string key, bool required, std::optional<std::string> defaultValue, std::string title,
              std::string description, std::optional<std::string> enumType, Validator<std::string> validator);
  /// Appends a boolean key (never required, no validator).
  void boolean(std::string key, std::optional<bool> defaultValue, std::string title, std::string description);
  /// Appends an object key configured by `configure`.
  void obj(std::string key, std::string title, std::string description,
           const std::function<void(VObject &)> &configure);
  /// Appends an array key configured by `configure`.
  void array(std::string key, std::string title, std::string description,
             const std::function<void(VArray &)> &configure);

  /// Checks the named keys in model order (the first failure wins: a missing required key, or a child's message
  /// with a kind marker removed), then the wildcard entries, else the unexpected keys.
  std::optional<std::string> validate(const std::string &path, const tools::json::JsonElement &element,
                                      bool single) const override;
  std::string_view kindName() const override { return "JSON object"; }

private:
  std::string title_;
  std::string description_;
};

} // namespace cli::config::validation
