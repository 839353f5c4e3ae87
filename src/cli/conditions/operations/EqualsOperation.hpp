#pragma once

#include "cli/conditions/ExpressionInterface.hpp"

namespace cli::conditions::operations {

/// "equals": True when the first argument equals one of the others (at least two arguments).
class EqualsOperation : public ExpressionInterface {
public:
  using ExpressionInterface::ExpressionInterface;
  bool process(const std::vector<std::string> &params, const std::string &expression, bool ignoreCase) const override;
};

} // namespace cli::conditions::operations
