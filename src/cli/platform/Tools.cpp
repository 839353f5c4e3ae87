#include "cli/platform/Tools.hpp"

#include "cli/platform/ControlCharacters.hpp"

#include <cstdio>
#include <cstdlib>

namespace cli::platform {

std::optional<std::string> getenv(const std::string &name) {
  const char *value = std::getenv(name.c_str());
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

void printlnErr(std::string_view text) {
  auto end = text.find_last_not_of(" \t\r\n\f\v");
  // Standard error is the console too: a failure's text may quote a reply or a file name.
  std::string line =
      escapeControlCharacters(end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1));
  line.push_back('\n');
  std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void exit(int status) {
  std::fflush(stdout);
  std::exit(status);
}

} // namespace cli::platform
