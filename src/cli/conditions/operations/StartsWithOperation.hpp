#pragma once

#include "cli/conditions/ExpressionInterface.hpp"

namespace cli::conditions::operations {

/// "startsWith": True when the second argument starts with the first.
class StartsWithOperation : public ExpressionInterface {
public:
  using ExpressionInterface::ExpressionInterface;
  bool process(const std::vector<std::string> &params, const std::string &expression, bool ignoreCase) const override;
};

} // namespace cli::conditions::operations
