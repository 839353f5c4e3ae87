/*
 * Turns a fixed runtime_error into an exception pointer and hands it to ExceptionProcessor;
 * nothing is thrown.
 */
#include "cli/commands/impl/NotAvailable.hpp"

#include "cli/ExceptionProcessor.hpp"

#include <stdexcept>

namespace cli::commands::impl {

void reportNotAvailable() {
  ExceptionProcessor::processException(std::make_exception_ptr(std::runtime_error("not available in this build")));
}

} // namespace cli::commands::impl
