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

/// Opens /dev/null on each of the descriptors 0, 1 and 2 that is closed, so that no file the program opens later
/// takes the place of a standard stream (and receives what is printed). It is opened for the other direction than
/// the stream's: reading or printing there still fails with EBADF. Reports nothing.
void openMissingStandardStreams() noexcept;

/// Whether standard stream `descriptor` (0, 1 or 2) was closed when openMissingStandardStreams ran, so that
/// what it leads to is the /dev/null put in its place, never the stream the user gave the process.
bool standardStreamWasClosed(int descriptor) noexcept;

/// Ends the process normally with `status`, flushing the C streams. Only the entry point calls it.
[[noreturn]] void exit(int status);

} // namespace cli::platform
