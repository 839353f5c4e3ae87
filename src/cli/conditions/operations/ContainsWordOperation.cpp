/*
 * Implements "containsWord" by splitting the second argument into pieces and testing each with
 * textEquals.
 */
#include "cli/conditions/operations/ContainsWordOperation.hpp"

#include "cli/conditions/TextComparison.hpp"
#include "cli/platform/Unicode.hpp"

namespace cli::conditions::operations {

bool ContainsWordOperation::process(const std::vector<std::string> &params, const std::string &expression,
                                    bool ignoreCase) const {
  if (params.size() != 2) {
    fail(expression, kTwoParameters);
  }
  // Pieces are cut at single spaces and compared whole with params[0], so "a b,c" holds "a" but
  // not "b". The first match ends the search.
  for (const std::string &word : platform::unicode::split(params[1], " ")) {
    if (textEquals(word, params[0], ignoreCase)) {
      return true;
    }
  }
  return false;
}

} // namespace cli::conditions::operations
