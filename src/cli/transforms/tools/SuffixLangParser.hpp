#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli::transforms::tools {

/// Recognises language codes written in canonical letter case: a language of 2 or 3 lower-case characters,
/// optionally a script of 4 characters in title case and a region of 2 or 3 upper-case characters.
class SuffixLangParser {
public:
  /// The shared parser.
  static const SuffixLangParser &instance();

  /// `code` ("-" separated, at most three pieces) when it is a canonical code, with the script placed before
  /// the region; pieces after the language that are neither a script nor a region are dropped. Absent when
  /// the language piece is not canonical or there are more than three pieces.
  std::optional<std::string> parseGenericLanguage(std::string_view code) const;
  /// The code at the end of `name` ("+", "_" and "-" separate pieces), trying the last three, two and one
  /// pieces in turn; "unknown" when none is a code.
  std::string extractLangFromFileName(std::string_view name) const;
};

} // namespace cli::transforms::tools
