/*
 * Appends the single parameter to the value; a missing, extra or empty parameter fails before
 * anything is built.
 */
#include "cli/transforms/operations/AppendOperation.hpp"

namespace cli::transforms::operations {

std::string AppendOperation::process(const std::string &value, const std::vector<std::string> &params,
                                     const std::string &operationText) const {
  if (params.size() != 1 || params[0].empty()) {
    fail(operationText, reasons::kOne);
  }
  return value + params[0];
}

} // namespace cli::transforms::operations
