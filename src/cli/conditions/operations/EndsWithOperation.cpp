/*
 * Implements "endsWith" with the suffix first: endsWith(.txt, a.TXT) is true only when ignoreCase
 * is set. Any count other than two fails.
 */
#include "cli/conditions/operations/EndsWithOperation.hpp"

#include "cli/conditions/TextComparison.hpp"

namespace cli::conditions::operations {

bool EndsWithOperation::process(const std::vector<std::string> &params, const std::string &expression,
                                bool ignoreCase) const {
  if (params.size() != 2) {
    fail(expression, kTwoParameters);
  }
  return textEndsWith(params[1], params[0], ignoreCase);
}

} // namespace cli::conditions::operations
