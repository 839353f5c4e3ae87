/*
 * Returns what precedes the last occurrence of the non-empty parameter, so "." on "a.b.c" gives
 * "a.b"; the value is returned whole when the parameter is absent.
 */
#include "cli/transforms/operations/SubstringBeforeLastOperation.hpp"

namespace cli::transforms::operations {

std::string SubstringBeforeLastOperation::process(const std::string &value, const std::vector<std::string> &params,
                                                  const std::string &operationText) const {
  if (params.size() != 1 || params[0].empty()) {
    fail(operationText, reasons::kOne);
  }
  const std::size_t found = value.rfind(params[0]);
  return found == std::string::npos ? value : value.substr(0, found);
}

} // namespace cli::transforms::operations
