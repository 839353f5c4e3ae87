/*
 * Implements "equals" as membership: the first argument is checked against each later one, and at
 * least two arguments are needed.
 */
#include "cli/conditions/operations/EqualsOperation.hpp"

#include "cli/conditions/TextComparison.hpp"

namespace cli::conditions::operations {

bool EqualsOperation::process(const std::vector<std::string> &params, const std::string &expression,
                              bool ignoreCase) const {
  if (params.size() < 2) {
    fail(expression, "The expression expects at least 2 parameters.");
  }
  // Index 0 is the value under test, so the loop starts at 1; equals(x, a, x) is true at index 2
  // and stops there.
  for (std::size_t index = 1; index < params.size(); ++index) {
    if (textEquals(params[0], params[index], ignoreCase)) {
      return true;
    }
  }
  return false;
}

} // namespace cli::conditions::operations
