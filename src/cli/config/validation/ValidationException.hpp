#pragma once

#include "cli/exceptions/ParlentoException.hpp"

namespace cli::config::validation {

/// A configuration that does not fit its model (exit 70).
PARLENTO_DECLARE_EXCEPTION(ValidationException);

} // namespace cli::config::validation
