#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cli::platform {

/// The value of environment variable `name`; the empty text when it is set to nothing, none when unset.
std::optional<std::string> getenv(const std::string &name);

/// Writes `text` without its trailing white space and with one line break to standard error, its control
/// characters but tab and line feed shown escaped (see escapeControlCharacters), and flushes.
void printlnErr(std::string_view text);

/// Ends the process normally with `status`, flushing the C streams. Only the entry point calls it.
[[noreturn]] void exit(int status);

} // namespace cli::platform
