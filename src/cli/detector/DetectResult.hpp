#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace cli::detector {

/// A language code found in a directory path or a file name, with the input from which it has been cut.
struct DetectResult {
  std::string language;       ///< lower case ("en", "ast"); never empty in a returned result
  std::string region;         ///< upper case ("US", "419"), or ""
  std::string script;         ///< title case ("Hant"), or ""
  std::string path;           ///< the path with the code cut out; "" for a file name
  std::string file;           ///< the file name with the code cut out; "" for a path
  bool authoritative = false; ///< true when a platform folder detector found it

  bool operator==(const DetectResult &) const = default;
};

/// The text form "DetectResult(language=<language>, region=<region>, script=<script>, path=<path>,
/// file=<file>, authoritative=<true|false>)".
std::string toString(const DetectResult &result);
std::ostream &operator<<(std::ostream &out, const DetectResult &result);

} // namespace cli::detector

template <> struct std::hash<cli::detector::DetectResult> {
  std::size_t operator()(const cli::detector::DetectResult &result) const noexcept;
};
