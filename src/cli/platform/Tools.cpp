#include "cli/platform/Tools.hpp"

#include "cli/platform/ControlCharacters.hpp"
#include "cli/platform/StandardOutput.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace cli::platform {
namespace {

// Set once at start, before any other thread runs; read only afterwards.
std::array<bool, 3> closedAtStart{};

} // namespace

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
  StandardOutput::flush();
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void openMissingStandardStreams() noexcept {
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor is taken, which is this one: the lower ones are open by now. It is opened for
      // the other direction than the stream's, so that reading standard input or printing fails there as on the
      // closed stream (EBADF) instead of passing for an empty input or a taken output.
      const int opened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
      if (opened > 2) {
        ::close(opened);
      }
      closedAtStart[static_cast<std::size_t>(descriptor)] = true;
    }
  }
}

bool standardStreamWasClosed(int descriptor) noexcept {
  return descriptor >= 0 && descriptor <= 2 && closedAtStart[static_cast<std::size_t>(descriptor)];
}

void exit(int status) {
  StandardOutput::flush();
  std::exit(status);
}

} // namespace cli::platform
