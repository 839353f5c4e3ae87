/*
 * Option checks that throw UsageError with a message for the user: file options must name existing
 * paths under the working directory, the app version must be a non-negative whole number, and both
 * language options must be non-blank.
 */
#include "cli/commands/OptionValidators.hpp"

#include "cli/platform/Unicode.hpp"
#include "cli/platform/cmdline/UsageError.hpp"
#include "cli/platform/io/MpFile.hpp"
#include "cli/tools/Paths.hpp"

#include <charconv>
#include <cstdint>

namespace cli::commands {
namespace {

using platform::cmdline::UsageError;

// Joins the value to the working directory before testing, so a relative path is looked up there.
bool existsUnder(std::string_view workingDirectory, const std::string &value) {
  return platform::io::MpFile(tools::joinPath(workingDirectory, value)).exists();
}

} // namespace

void validateConfigFile(std::string_view workingDirectory, const std::string &value) {
  if (!existsUnder(workingDirectory, value)) {
    throw UsageError("The config file '" + value + "' doesn't exist.");
  }
}

void validateKeyFile(std::string_view workingDirectory, const std::string &value) {
  // A blank key file counts as not given and passes.
  if (!platform::unicode::isBlank(value) && !existsUnder(workingDirectory, value)) {
    throw UsageError("The key file '" + value + "' doesn't exist.");
  }
}

void validateAppVersion(const std::string &value) {
  if (platform::unicode::isBlank(value)) {
    return;
  }
  // from_chars takes neither a plus sign nor white space, which is exactly the strictness wanted once a
  // single leading "+" has been allowed for.
  std::string_view digits = value;
  // The value is not blank here, so front() has a character to read.
  if (digits.front() == '+') {
    digits.remove_prefix(1);
  }
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // For example, "+42" reads 42 and passes; "+", "++1", "4 2" and numbers beyond 32 bits fail
  // because nothing, only part of the text, or an out-of-range number is read.
  const bool readWhole =
      !digits.empty() && digits.front() != '+' && error == std::errc() && end == digits.data() + digits.size();
  // A minus sign reaches from_chars and gives a negative number, which is rejected here.
  if (!readWhole || number < 0) {
    throw UsageError("Please provide valid app-version. It must be non-negative integer number.");
  }
}

void validateSourceLanguage(const std::string &value) {
  if (platform::unicode::isBlank(value)) {
    throw UsageError("Please provide a source language using --from");
  }
}

void validateTargetLanguage(const std::string &value) {
  if (platform::unicode::isBlank(value)) {
    throw UsageError("Please provide a target language using --to");
  }
}

} // namespace cli::commands
