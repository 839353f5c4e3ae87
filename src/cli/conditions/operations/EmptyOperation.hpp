#pragma once

#include "cli/conditions/ExpressionInterface.hpp"

namespace cli::conditions::operations {

/// "empty": True when the one argument is empty or whitespace only; letter case plays no part.
class EmptyOperation : public ExpressionInterface {
public:
  using ExpressionInterface::ExpressionInterface;
  bool process(const std::vector<std::string> &params, const std::string &expression, bool ignoreCase) const override;
};

} // namespace cli::conditions::operations
