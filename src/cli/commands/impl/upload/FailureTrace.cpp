/*
 * Prints the failure chain only when the global exceptions flag is set.
 */
#include "cli/commands/impl/upload/FailureTrace.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"

namespace cli::commands::impl::upload {

void printTraceIfAllowed(const std::exception_ptr &error) noexcept {
  if (GLOBAL_ALLOW_EXCEPTIONS) {
    ExceptionProcessor::printTrace(error);
  }
}

} // namespace cli::commands::impl::upload
