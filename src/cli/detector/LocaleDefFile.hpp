#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace cli::detector {

/// The fixed sets of known lower-case codes that language detection consults.
class LocaleDefFile {
public:
  /// The shared instance.
  static const LocaleDefFile &instance();

  /// The 187 two-letter language codes a directory path may hold ("my" is left out: it is a common word).
  const std::unordered_set<std::string> &twoLetterLanguages() const noexcept { return twoLetterLanguages_; }
  /// The 850 two- and three-letter language codes.
  const std::unordered_set<std::string> &languages() const noexcept { return languages_; }
  /// The 256 region codes: two letters, and "001", "150", "419", "bok", "nyn".
  const std::unordered_set<std::string> &regions() const noexcept { return regions_; }
  /// The 42 four-letter script codes.
  const std::unordered_set<std::string> &scripts() const noexcept { return scripts_; }

  /// True when the language (any case) is known, and so are the region and the script where they are present
  /// and not blank.
  bool verifyComponents(std::string_view language, const std::optional<std::string> &region,
                        const std::optional<std::string> &script) const;

private:
  LocaleDefFile();

  std::unordered_set<std::string> twoLetterLanguages_;
  std::unordered_set<std::string> languages_;
  std::unordered_set<std::string> regions_;
  std::unordered_set<std::string> scripts_;
};

} // namespace cli::detector
