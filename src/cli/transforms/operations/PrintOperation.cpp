#include "cli/transforms/operations/PrintOperation.hpp"

#include "cli/Printer.hpp"
#include "cli/platform/LineText.hpp"

namespace cli::transforms::operations {

std::string PrintOperation::process(const std::string &value, const std::vector<std::string> &params,
                                    const std::string &operationText) const {
  (void)operationText;
  const std::string text = (params.empty() ? std::string() : params[0]) + value;
  // The text comes from the configuration and the value from a path: a line break in them is shown, not kept.
  cli::lineBold(platform::LineText(text), {"mt"});
  return value;
}

} // namespace cli::transforms::operations
