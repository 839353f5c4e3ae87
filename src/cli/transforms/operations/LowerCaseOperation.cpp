/*
 * Lower-cases the value through the platform Unicode helper; the operation takes no parameters and
 * fails when any are given.
 */
#include "cli/transforms/operations/LowerCaseOperation.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::transforms::operations {

std::string LowerCaseOperation::process(const std::string &value, const std::vector<std::string> &params,
                                        const std::string &operationText) const {
  if (!params.empty()) {
    fail(operationText, reasons::kNone);
  }
  return platform::unicode::toLowerCase(value);
}

} // namespace cli::transforms::operations
