/*
 * Deletes every occurrence of the one parameter through replaceAll with an empty replacement; an
 * empty or missing parameter fails before replaceAll is reached.
 */
#include "cli/transforms/operations/RemoveOperation.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::transforms::operations {

std::string RemoveOperation::process(const std::string &value, const std::vector<std::string> &params,
                                     const std::string &operationText) const {
  if (params.size() != 1 || params[0].empty()) {
    fail(operationText, reasons::kOne);
  }
  return platform::unicode::replaceAll(value, params[0], "");
}

} // namespace cli::transforms::operations
