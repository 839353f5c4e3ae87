/*
 * Strips the parameter from the start of the value once, so "a" on "aab" gives "ab"; a value
 * without that prefix comes back unchanged.
 */
#include "cli/transforms/operations/RemovePrefixOperation.hpp"

namespace cli::transforms::operations {

std::string RemovePrefixOperation::process(const std::string &value, const std::vector<std::string> &params,
                                           const std::string &operationText) const {
  if (params.size() != 1 || params[0].empty()) {
    fail(operationText, reasons::kOne);
  }
  if (value.starts_with(params[0])) {
    return value.substr(params[0].size());
  }
  return value;
}

} // namespace cli::transforms::operations
