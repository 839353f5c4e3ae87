#pragma once

#include "cli/exceptions/ParlentoException.hpp"

namespace cli::platform::io {

/// A file operation failed; the message names the path (exit 90).
PARLENTO_DECLARE_EXCEPTION(MpIOException);

} // namespace cli::platform::io
