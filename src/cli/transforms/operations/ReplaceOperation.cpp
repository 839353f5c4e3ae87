#include "cli/transforms/operations/ReplaceOperation.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::transforms::operations {

std::string ReplaceOperation::process(const std::string &value, const std::vector<std::string> &params,
                                      const std::string &operationText) const {
  if (params.size() != 2) {
    fail(operationText, reasons::kTwo);
  }
  if (params[0].empty()) {
    fail(operationText, reasons::kFirstEmpty);
  }
  return platform::unicode::replaceAll(value, params[0], params[1]);
}

} // namespace cli::transforms::operations
