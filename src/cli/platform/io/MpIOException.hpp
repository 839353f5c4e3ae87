#pragma once

#include "cli/exceptions/ParlentoException.hpp"

#include <string>

namespace cli::platform::io {

/// A file operation failed; the message names the path (exit 90).
class MpIOException : public ::cli::exceptions::ParlentoException {
public:
  using ParlentoException::ParlentoException;
  /// As above, from the system's error number `error`, which systemError() returns.
  MpIOException(LineText message, std::exception_ptr cause, int error)
      : ParlentoException(std::move(message), std::move(cause)), systemError_(error) {}
  template <std::size_t N>
  MpIOException(const char (&literal)[N], std::exception_ptr cause, int error)
      : MpIOException(LineText(literal), std::move(cause), error) {}
  template <std::size_t N> MpIOException(char (&)[N], std::exception_ptr, int) = delete;

  const char *typeName() const noexcept override { return "MpIOException"; }
  /// The system's error number of the failure (an errno value), or 0 when none was given.
  int systemError() const noexcept { return systemError_; }

private:
  int systemError_ = 0;
};

/// Throws MpIOException "Cannot open file <path>." with the system's reason for `error` as its cause.
[[noreturn]] void throwCannotOpen(const std::string &path, int error);
/// Throws MpIOException "Exception occurred while writing file <path>." with the system's reason for `error` as
/// its cause.
[[noreturn]] void throwWriteFailed(const std::string &path, int error);

} // namespace cli::platform::io
