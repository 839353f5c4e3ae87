/*
 * Implements "startsWith" with the prefix first: startsWith(ab, abc) is true and startsWith(abc,
 * ab) is false. Any count other than two fails.
 */
#include "cli/conditions/operations/StartsWithOperation.hpp"

#include "cli/conditions/TextComparison.hpp"

namespace cli::conditions::operations {

bool StartsWithOperation::process(const std::vector<std::string> &params, const std::string &expression,
                                  bool ignoreCase) const {
  if (params.size() != 2) {
    fail(expression, kTwoParameters);
  }
  return textStartsWith(params[1], params[0], ignoreCase);
}

} // namespace cli::conditions::operations
