#include "cli/platform/StandardOutput.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace cli::platform {
namespace {

// The error number of the first failure, 0 while there was none.
std::atomic<int> firstFailure{0};

void noteFailure(int error) noexcept {
  int none = 0;
  firstFailure.compare_exchange_strong(none, error != 0 ? error : EIO);
}

class Buffer : public std::streambuf {
protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      const char one = traits_type::to_char_type(c);
      StandardOutput::write(std::string_view(&one, 1));
    }
    return traits_type::not_eof(c);
  }
  // Every byte counts as taken: what did not go is remembered as a failure, and the printing goes on.
  std::streamsize xsputn(const char *text, std::streamsize count) override {
    StandardOutput::write(std::string_view(text, static_cast<std::size_t>(count)));
    return count;
  }
  int sync() override {
    StandardOutput::flush();
    return 0;
  }
};

// Runs `call` on the C stream and notes the failure it met. A line-buffered stream (a terminal, `stdbuf -oL`)
// pushes out a finished line inside fwrite and counts the line as taken even when that push failed, and the
// push drops what it held, so the next flush finds nothing to fail on: only the stream's error mark, newly set,
// tells, with the error number of the call.
template <typename Call> void noted(Call call) noexcept {
  ::flockfile(stdout);
  const bool failedBefore = std::ferror(stdout) != 0;
  errno = 0;
  if (!call() || (!failedBefore && std::ferror(stdout) != 0)) {
    noteFailure(errno);
  }
  ::funlockfile(stdout);
}

} // namespace

void StandardOutput::write(std::string_view bytes) noexcept {
  if (bytes.empty()) {
    return;
  }
  noted([bytes] { return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size(); });
}

void StandardOutput::flush() noexcept {
  noted([] { return std::fflush(stdout) == 0; });
}

std::optional<int> StandardOutput::failure() noexcept {
  if (const int error = firstFailure.load(); error != 0) {
    return error;
  }
  // Bytes that went past write() and failed leave only the stream's error mark, without a reason.
  if (std::ferror(stdout) != 0) {
    return EIO;
  }
  return std::nullopt;
}

std::streambuf &StandardOutput::buffer() {
  static Buffer buffer;
  return buffer;
}

} // namespace cli::platform
