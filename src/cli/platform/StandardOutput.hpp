#pragma once

#include <optional>
#include <streambuf>
#include <string_view>

namespace cli::platform {

/// The process's standard output as the program prints to it: the C stream `stdout`, with the first write or flush
/// that failed remembered (a full disk, a reader gone while SIGPIPE is ignored, a stream closed at start), so that a
/// run that could not print what it had to does not pass for success. Printing goes on after a failure: the work of
/// a run never depends on its report. Safe to use from any thread.
class StandardOutput {
public:
  /// Hands `bytes` to the C stream, which may keep them in its buffer until the next flush.
  static void write(std::string_view bytes) noexcept;
  /// Hands what the C stream holds to the system.
  static void flush() noexcept;
  /// The system's error number of the first write or flush that failed; none while every byte went.
  static std::optional<int> failure() noexcept;
  /// A stream buffer that prints through write() and flush(), for code that prints to a std::ostream.
  static std::streambuf &buffer();
};

} // namespace cli::platform
