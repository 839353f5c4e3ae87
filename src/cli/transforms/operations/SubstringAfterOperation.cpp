/*
 * Returns what follows the first occurrence of the non-empty parameter, so "." on "a.b.c" gives
 * "b.c"; the value is returned whole when the parameter is absent.
 */
#include "cli/transforms/operations/SubstringAfterOperation.hpp"

namespace cli::transforms::operations {

std::string SubstringAfterOperation::process(const std::string &value, const std::vector<std::string> &params,
                                             const std::string &operationText) const {
  if (params.size() != 1 || params[0].empty()) {
    fail(operationText, reasons::kOne);
  }
  const std::size_t found = value.find(params[0]);
  return found == std::string::npos ? value : value.substr(found + params[0].size());
}

} // namespace cli::transforms::operations
