#pragma once

#include "cli/config/validation/VBase.hpp"

#include <optional>
#include <string>

namespace cli::config::validation {

/// A boolean key: a primitive reading true, false, yes, no, y or n in any letter case fits.
class VBool : public VBase {
public:
  VBool(std::string key, std::optional<bool> defaultValue, std::string title, std::string description)
      : VBase(std::move(key), false), default_(defaultValue), title_(std::move(title)),
        description_(std::move(description)) {}

  const std::optional<bool> &defaultValue() const noexcept { return default_; }
  const std::string &title() const noexcept { return title_; }
  const std::string &description() const noexcept { return description_; }

  std::optional<std::string> validate(const std::string &path, const tools::json::JsonElement &element,
                                      bool single) const override;
  std::string_view kindName() const override { return "bool"; }

private:
  std::optional<bool> default_;
  std::string title_;
  std::string description_;
};

} // namespace cli::config::validation
