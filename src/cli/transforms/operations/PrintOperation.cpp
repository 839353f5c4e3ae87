#include "cli/transforms/operations/PrintOperation.hpp"

#include "cli/Printer.hpp"

namespace cli::transforms::operations {

std::string PrintOperation::process(const std::string &value, const std::vector<std::string> &params,
                                    const std::string &operationText) const {
  (void)operationText;
  const std::string text = (params.empty() ? std::string() : params[0]) + value;
  cli::lineBold(text, {"mt"});
  return value;
}

} // namespace cli::transforms::operations
