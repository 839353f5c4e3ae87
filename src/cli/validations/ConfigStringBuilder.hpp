#pragma once

#include "cli/platform/LineText.hpp"

#include <string_view>

namespace cli::validations {

/// Builds the one-line description of a file entry: "key=value" items joined by ", ". The values are names from
/// outside (a configuration, a reply), so the description stays on one line whatever they hold.
class ConfigStringBuilder {
public:
  /// Appends "key=value" (after ", " when the text so far is not blank); a blank value appends nothing. The
  /// value is neither trimmed nor quoted; its tabs and line feeds are escaped.
  void append(std::string_view key, std::string_view value);

  /// The text built so far.
  const platform::LineText &text() const noexcept { return text_; }

private:
  platform::LineText text_;
};

} // namespace cli::validations
