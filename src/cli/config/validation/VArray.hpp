/*
 * Declares the array node. It keeps a title and a description for the schema, has no named keys
 * and checks its items only through the wildcard children it inherits from VContainer.
 */
#pragma once

#include "cli/config/validation/VContainer.hpp"

#include <string>

namespace cli::config::validation {

/// An array node: every item must fit one of its wildcard children.
class VArray : public VContainer {
public:
  // Array nodes are never required. The base always gets false, so an absent array key is skipped
  // and never reported as missing.
  VArray(std::string key, std::string title, std::string description)
      : VContainer(std::move(key), false), title_(std::move(title)), description_(std::move(description)) {}

  const std::string &title() const noexcept { return title_; }
  const std::string &description() const noexcept { return description_; }

  std::optional<std::string> validate(const std::string &path, const tools::json::JsonElement &element,
                                      bool single) const override;
  std::string_view kindName() const override { return "JSON array"; }

private:
  std::string title_;
  std::string description_;
};

} // namespace cli::config::validation
