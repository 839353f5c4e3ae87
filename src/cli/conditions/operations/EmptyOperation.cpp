/*
 * Implements "empty" through unicode::isBlank on the single argument; any other count of arguments
 * fails.
 */
#include "cli/conditions/operations/EmptyOperation.hpp"

#include "cli/platform/Unicode.hpp"

namespace cli::conditions::operations {

bool EmptyOperation::process(const std::vector<std::string> &params, const std::string &expression,
                             bool ignoreCase) const {
  (void)ignoreCase;
  if (params.size() != 1) {
    fail(expression, "The expression expects one parameter.");
  }
  return platform::unicode::isBlank(params[0]);
}

} // namespace cli::conditions::operations
