/*
 * With no parameter, trims leading whitespace through the Unicode helper; with one
 * single-character parameter, removes every leading copy of it, so "x" on "xxxa" gives "a".
 */
#include "cli/transforms/operations/TrimStartOperation.hpp"

#include "cli/platform/Unicode.hpp"

#include <string_view>

namespace cli::transforms::operations {

std::string TrimStartOperation::process(const std::string &value, const std::vector<std::string> &params,
                                        const std::string &operationText) const {
  if (params.size() > 1) {
    fail(operationText, reasons::kOneChar);
  }
  if (params.empty()) {
    return std::string(platform::unicode::trimStart(value));
  }
  // The one-character check uses unicode::length, while the loop below steps forward by the
  // parameter's full byte size.
  if (platform::unicode::length(params[0]) != 1) {
    fail(operationText, reasons::kSingle);
  }
  std::string_view rest = value;
  while (rest.starts_with(params[0])) {
    rest.remove_prefix(params[0].size());
  }
  return std::string(rest);
}

} // namespace cli::transforms::operations
