#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace cli::tools {

/// The parts of one language code.
struct DecodeLang {
  std::string language; ///< the language subtag in lower case; may be empty
  std::string region;   ///< the region subtag in upper case, or empty
  std::string script;   ///< the script subtag in title case ("Hant"), or empty

  bool operator==(const DecodeLang &) const = default;
};

/// The text form "DecodeLang(language=<language>, region=<region>, script=<script>)".
std::string toString(const DecodeLang &value);
std::ostream &operator<<(std::ostream &out, const DecodeLang &value);

/// Splits a code such as "en", "pt_BR", "zh-Hant" or "sr#Latn#RS" into its parts; "_" and "#" count as "-".
/// The second and third parts are a region (2 or 3 characters) or a script (4 characters) in either order;
/// further parts are ignored. Throws std::invalid_argument "Invalid language code `<code>`." when the second
/// or third part has another length or names a region or script a second time.
DecodeLang decodeLang(std::string_view code);

/// Renders a code through one of four templates, chosen by which of region and script are blank: both (t1),
/// only the script (t2), only the region (t3), neither (t4). In the template "LL" becomes the language in lower
/// case, then "RR" the region in upper case, then "SCRP" the script in title case. Never fails.
std::string convertLang(std::string_view language, std::string_view region, std::string_view script,
                        std::string_view languageOnly, std::string_view withRegion, std::string_view withScript,
                        std::string_view withScriptAndRegion);

} // namespace cli::tools

template <> struct std::hash<cli::tools::DecodeLang> {
  std::size_t operator()(const cli::tools::DecodeLang &value) const noexcept;
};
