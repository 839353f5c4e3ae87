/*
 * Ignores the value and returns the single parameter, even an empty one; any other parameter count
 * fails the operation.
 */
#include "cli/transforms/operations/SetOperation.hpp"

namespace cli::transforms::operations {

std::string SetOperation::process(const std::string &value, const std::vector<std::string> &params,
                                  const std::string &operationText) const {
  (void)value;
  if (params.size() != 1) {
    fail(operationText, reasons::kExactlyOne);
  }
  return params[0];
}

} // namespace cli::transforms::operations
