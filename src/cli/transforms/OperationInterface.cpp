/*
 * Turns an operation's failure into the exception the transformer reports, carrying the
 * operation's name, its text and the reason.
 */
#include "cli/transforms/OperationInterface.hpp"

#include "cli/transforms/TransformExceptions.hpp"

namespace cli::transforms {

void OperationInterface::fail(const std::string &operationText, std::string_view reason) const {
  throw TransformOperationFailedException(opName_, operationText, std::string(reason));
}

} // namespace cli::transforms
