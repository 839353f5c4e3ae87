#pragma once

#include <string>
#include <string_view>

// Checks that the command-line parser runs on option values once the whole line has been read. Each throws
// platform::cmdline::UsageError with the user's message to reject the value.
namespace cli::commands {

/// Rejects a configuration file that does not exist under `workingDirectory` (a directory passes).
void validateConfigFile(std::string_view workingDirectory, const std::string &value);

/// Rejects a non-blank key file that does not exist under `workingDirectory`.
void validateKeyFile(std::string_view workingDirectory, const std::string &value);

/// Accepts a blank value or a non-negative decimal 32-bit integer with an optional sign and nothing else.
void validateAppVersion(const std::string &value);

/// Rejects a blank source language.
void validateSourceLanguage(const std::string &value);

/// Rejects a blank target language.
void validateTargetLanguage(const std::string &value);

} // namespace cli::commands
