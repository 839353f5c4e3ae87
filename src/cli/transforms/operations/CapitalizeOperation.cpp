/*
 * Capitalises the value through the shared Unicode helper and refuses any parameter, so
 * "capitalize:x" fails instead of ignoring x.
 */
#include "cli/transforms/operations/CapitalizeOperation.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::transforms::operations {

std::string CapitalizeOperation::process(const std::string &value, const std::vector<std::string> &params,
                                         const std::string &operationText) const {
  if (!params.empty()) {
    fail(operationText, reasons::kNone);
  }
  return platform::unicode::capitalize(value);
}

} // namespace cli::transforms::operations
