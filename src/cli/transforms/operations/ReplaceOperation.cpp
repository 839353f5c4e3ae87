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
  // Each occurrence may grow by the whole replacement: measured before anything is built, since a value and a
  // replacement of 1 MiB each would otherwise ask for a terabyte.
  if (params[1].size() > params[0].size()) {
    const std::size_t growth = params[1].size() - params[0].size();
    std::size_t length = value.size();
    for (std::size_t found = value.find(params[0]); found != std::string::npos;
         found = value.find(params[0], found + params[0].size())) {
      length += growth;
      if (length > kMaxValueLength) {
        fail(operationText, reasons::kTooLong);
      }
    }
  }
  return platform::unicode::replaceAll(value, params[0], params[1]);
}

} // namespace cli::transforms::operations
