#pragma once

#include "cli/config/validation/VBase.hpp"

#include <optional>
#include <string>

namespace cli::config::validation {

/// A string key: any primitive but null fits (numbers and booleans as their text), then the validator runs.
/// The default and the allowed-value list id are shown by the schema; validation reads neither.
class VString : public VBase {
public:
  VString(std::string key, bool required, std::optional<std::string> defaultValue, std::string title,
          std::string description, std::optional<std::string> enumType, Validator<std::string> validator)
      : VBase(std::move(key), required), default_(std::move(defaultValue)), title_(std::move(title)),
        description_(std::move(description)), enumType_(std::move(enumType)), validator_(std::move(validator)) {}

  const std::optional<std::string> &defaultValue() const noexcept { return default_; }
  const std::string &title() const noexcept { return title_; }
  const std::string &description() const noexcept { return description_; }
  const std::optional<std::string> &enumType() const noexcept { return enumType_; }
  bool hasValidator() const noexcept { return static_cast<bool>(validator_); }

  std::optional<std::string> validate(const std::string &path, const tools::json::JsonElement &element,
                                      bool single) const override;
  std::string_view kindName() const override { return "string"; }

private:
  std::optional<std::string> default_;
  std::string title_;
  std::string description_;
  std::optional<std::string> enumType_;
  Validator<std::string> validator_;
};

} // namespace cli::config::validation
