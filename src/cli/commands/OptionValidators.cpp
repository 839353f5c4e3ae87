#include "cli/commands/OptionValidators.hpp"

#include "cli/commands/CommandText.hpp"
#include "cli/platform/cmdline/UsageError.hpp"

#include <charconv>
#include <cstdint>
#include <sys/stat.h>

namespace cli::commands {
namespace {

using platform::cmdline::UsageError;

// TODO-frame: replace with tools::joinPath and MpFile::exists once they are in the tree.
std::string cleanPathStandIn(std::string_view path, bool keepStart) {
  std::string text(path);
  if (trim(text) == ".") {
    text.clear();
  } else if (text.size() >= 2 && text[0] == '.' && (text[1] == '/' || text[1] == '\\')) {
    text.erase(0, 2);
  }
  while (!text.empty() && (text.back() == '/' || text.back() == '\\')) {
    text.pop_back();
  }
  if (!keepStart) {
    const auto begin = text.find_first_not_of("/\\");
    text.erase(0, begin == std::string::npos ? text.size() : begin);
  }
  return text;
}

std::string joinPathStandIn(std::string_view base, std::string_view part) {
  if (isBlank(base)) {
    return std::string(part);
  }
  const std::string cleanBase = cleanPathStandIn(base, true);
  const std::string cleanPart = cleanPathStandIn(part, false);
  if (isBlank(cleanBase)) {
    return cleanPart;
  }
  return cleanBase + "/" + cleanPart;
}

bool existsStandIn(const std::string &path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool existsUnder(std::string_view workingDirectory, const std::string &value) {
  return existsStandIn(joinPathStandIn(workingDirectory, value));
}

} // namespace

void validateConfigFile(std::string_view workingDirectory, const std::string &value) {
  if (!existsUnder(workingDirectory, value)) {
    throw UsageError("The config file '" + value + "' doesn't exist.");
  }
}

void validateKeyFile(std::string_view workingDirectory, const std::string &value) {
  if (!isBlank(value) && !existsUnder(workingDirectory, value)) {
    throw UsageError("The key file '" + value + "' doesn't exist.");
  }
}

void validateAppVersion(const std::string &value) {
  if (isBlank(value)) {
    return;
  }
  // from_chars takes neither a plus sign nor white space, which is exactly the strictness wanted once a
  // single leading "+" has been allowed for.
  std::string_view digits = value;
  if (digits.front() == '+') {
    digits.remove_prefix(1);
  }
  std::int32_t number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  const bool readWhole =
      !digits.empty() && digits.front() != '+' && error == std::errc() && end == digits.data() + digits.size();
  if (!readWhole || number < 0) {
    throw UsageError("Please provide valid app-version. It must be non-negative integer number.");
  }
}

void validateSourceLanguage(const std::string &value) {
  if (isBlank(value)) {
    throw UsageError("Please provide a source language using --from");
  }
}

void validateTargetLanguage(const std::string &value) {
  if (isBlank(value)) {
    throw UsageError("Please provide a target language using --to");
  }
}

} // namespace cli::commands
