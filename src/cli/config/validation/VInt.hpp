#pragma once

#include "cli/config/validation/VBase.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli::config::validation {

/// An integer key: a primitive whose text is a whole number within 32 bits (a JSON number literal, exponent
/// included, or a decimal with an optional sign; never a decimal point) fits, then the validator runs.
class VInt : public VBase {
public:
  VInt(std::string key, std::optional<std::int32_t> defaultValue, std::string title, std::string description,
       Validator<std::int32_t> validator)
      : VBase(std::move(key), false), default_(defaultValue), title_(std::move(title)),
        description_(std::move(description)), validator_(std::move(validator)) {}

  const std::optional<std::int32_t> &defaultValue() const noexcept { return default_; }
  const std::string &title() const noexcept { return title_; }
  const std::string &description() const noexcept { return description_; }

  std::optional<std::string> validate(const std::string &path, const tools::json::JsonElement &element,
                                      bool single) const override;
  std::string_view kindName() const override { return "int"; }

  /// The 32-bit integer that `text` reads as, by the two rules above; none when it is no such number.
  static std::optional<std::int32_t> parse(std::string_view text);

private:
  std::optional<std::int32_t> default_;
  std::string title_;
  std::string description_;
  Validator<std::int32_t> validator_;
};

} // namespace cli::config::validation
