/*
 * Puts the single non-empty parameter before the value, so "pre" on "x" gives "prex"; any other
 * parameter list fails.
 */
#include "cli/transforms/operations/PrependOperation.hpp"

namespace cli::transforms::operations {

std::string PrependOperation::process(const std::string &value, const std::vector<std::string> &params,
                                      const std::string &operationText) const {
  if (params.size() != 1 || params[0].empty()) {
    fail(operationText, reasons::kOne);
  }
  return params[0] + value;
}

} // namespace cli::transforms::operations
