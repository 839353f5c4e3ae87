#pragma once

#include <exception>

namespace cli::commands::impl::upload {

/// With --allow-exceptions, prints the chain of `error` and its causes (type and message of each) to standard
/// error before a handler replaces the failure with one that does not keep it as its cause (a failure passed on
/// is printed where the run ends); otherwise does nothing. Never throws.
void printTraceIfAllowed(const std::exception_ptr &error) noexcept;

} // namespace cli::commands::impl::upload
