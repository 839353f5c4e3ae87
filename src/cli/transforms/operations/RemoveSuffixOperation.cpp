/*
 * Strips the parameter from the end of the value once, so "b" on "abb" gives "ab"; a value without
 * that suffix comes back unchanged.
 */
#include "cli/transforms/operations/RemoveSuffixOperation.hpp"

namespace cli::transforms::operations {

std::string RemoveSuffixOperation::process(const std::string &value, const std::vector<std::string> &params,
                                           const std::string &operationText) const {
  if (params.size() != 1 || params[0].empty()) {
    fail(operationText, reasons::kOne);
  }
  if (value.ends_with(params[0])) {
    return value.substr(0, value.size() - params[0].size());
  }
  return value;
}

} // namespace cli::transforms::operations
