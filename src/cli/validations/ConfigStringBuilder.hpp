#pragma once

#include <string>
#include <string_view>

namespace cli::validations {

/// Builds the one-line description of a file entry: "key=value" items joined by ", ".
class ConfigStringBuilder {
public:
  /// Appends "key=value" (after ", " when the text so far is not blank); a blank value appends nothing. The
  /// value is taken as it is, neither trimmed nor quoted.
  void append(std::string_view key, std::string_view value);

  /// The text built so far.
  const std::string &text() const noexcept { return text_; }

private:
  std::string text_;
};

} // namespace cli::validations
