#pragma once

#include <exception>

namespace cli::commands::impl::upload {

/// With --allow-exceptions, prints the chain of `error` and its causes (type and message of each) to standard
/// error before a handler passes the failure on or replaces it; otherwise does nothing. Never throws.
void printTraceIfAllowed(const std::exception_ptr &error) noexcept;

} // namespace cli::commands::impl::upload
