/*
 * Implements "contains" with the needle first: params[0] is searched for in params[1], so
 * contains(ab, xaby) is true. Any count other than two fails.
 */
#include "cli/conditions/operations/ContainsOperation.hpp"

#include "cli/conditions/TextComparison.hpp"

namespace cli::conditions::operations {

bool ContainsOperation::process(const std::vector<std::string> &params, const std::string &expression,
                                bool ignoreCase) const {
  if (params.size() != 2) {
    fail(expression, kTwoParameters);
  }
  return textContains(params[1], params[0], ignoreCase);
}

} // namespace cli::conditions::operations
