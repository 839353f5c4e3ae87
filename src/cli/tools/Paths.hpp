#pragma once

#include "cli/exceptions/ParlentoException.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Path, branch, wildcard and link helpers shared by the commands.
namespace cli::tools {

/// Whether cleanPath keeps the separators at the start of a path (an absolute path stays absolute).
enum class PathStart { Strip, Keep };

/// `path` without a leading "./" (or ".\") and without separators ("/" and "\") at its end and, with
/// PathStart::Strip, at its start; a path that is "." between whitespace gives "". Nothing else changes.
std::string cleanPath(std::string_view path, PathStart start);

/// `part` relative to `base` (the working directory): `part` unchanged when `base` is blank, else the cleaned
/// base and the cleaned part joined with "/".
std::string joinPath(std::string_view base, std::string_view part);

/// A value that is meant for a request header but holds a character that no header can carry (exit 90).
PARLENTO_DECLARE_EXCEPTION(UnsendableValueException);

/// Returns when `value` can be sent in a request header; throws UnsendableValueException naming `what` ("branch
/// name", "tag name") when it holds CR, LF or NUL.
void requireSendableInHeader(std::string_view value, std::string_view what);

/// Returns when `name` can be part of a request header's name, that is when it holds only ASCII letters, digits
/// and !#$%&'*+-.^_`|~; throws UnsendableValueException naming `what` ("conversion parameter name") and `name`
/// otherwise.
void requireHeaderNameCharacters(std::string_view name, std::string_view what);

/// The branch of the -b option when it is given and not blank, else `configBranch` (the configuration's
/// branch). A branch that is not blank is announced on the console unless TOTAL_QUIET_MODE is on. Throws
/// UnsendableValueException, before announcing anything, for a branch that cannot be sent in a header.
std::string selectBranch(const std::string &configBranch, const std::optional<std::string> &option);

/// The Android source-set folder of product flavours and build type in camel case ("free", "play", "debug"
/// give "freePlayDebug"; "dim:Paid" counts as "paid"); "main" when there is neither.
std::string createAndroidFlavoredFolder(const std::vector<std::string> &productFlavors, std::string_view buildType);

/// The characters that stand with a backslash in front when they appear literally in a wildcard pattern.
const std::array<char, 18> &escapeChars();

/// The anchored regular expression of a file pattern: "?" is any one character, "*" any run within a path
/// segment, "**" any run across segments; backslashes count as slashes. Match it with platform::Regex.
std::string convertToWildcardRegex(std::string_view pattern);

/// Scheme and host of `endpoint` ("https://host:port") as the transport reads the address (Http::originOf),
/// without user name and password; the service's API host is replaced by the web application's.
std::string baseUrl(std::string_view endpoint);

/// The path of `url` with a leading "/" ("/" when it has none).
std::string urlPath(std::string_view url);

} // namespace cli::tools
