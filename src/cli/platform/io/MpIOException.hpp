#pragma once

#include "cli/exceptions/ParlentoException.hpp"

#include <string>

namespace cli::platform::io {

/// A file operation failed; the message names the path (exit 90).
PARLENTO_DECLARE_EXCEPTION(MpIOException);

/// Throws MpIOException "Cannot open file <path>." with the system's reason for `error` as its cause.
[[noreturn]] void throwCannotOpen(const std::string &path, int error);
/// Throws MpIOException "Exception occurred while writing file <path>." with the system's reason for `error` as
/// its cause.
[[noreturn]] void throwWriteFailed(const std::string &path, int error);

} // namespace cli::platform::io
