/*
 * With no parameter, trims trailing whitespace through the Unicode helper; with one
 * single-character parameter, removes every trailing copy of it, so "x" on "axxx" gives "a".
 */
#include "cli/transforms/operations/TrimEndOperation.hpp"

#include "cli/platform/Unicode.hpp"

#include <string_view>

namespace cli::transforms::operations {

std::string TrimEndOperation::process(const std::string &value, const std::vector<std::string> &params,
                                      const std::string &operationText) const {
  if (params.size() > 1) {
    fail(operationText, reasons::kOneChar);
  }
  if (params.empty()) {
    return std::string(platform::unicode::trimEnd(value));
  }
  // The one-character check uses unicode::length, while the loop below steps back by the
  // parameter's full byte size.
  if (platform::unicode::length(params[0]) != 1) {
    fail(operationText, reasons::kSingle);
  }
  std::string_view rest = value;
  while (rest.ends_with(params[0])) {
    rest.remove_suffix(params[0].size());
  }
  return std::string(rest);
}

} // namespace cli::transforms::operations
