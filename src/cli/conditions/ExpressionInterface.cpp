/*
 * Gives every condition test one way to reject its parameters, throwing
 * ConditionOperationFailedException with the test's name.
 */
#include "cli/conditions/ExpressionInterface.hpp"

#include "cli/conditions/ConditionExceptions.hpp"

namespace cli::conditions {

void ExpressionInterface::fail(const std::string &expression, std::string_view reason) const {
  throw ConditionOperationFailedException(exName_, expression, std::string(reason));
}

} // namespace cli::conditions
