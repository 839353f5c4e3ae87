#pragma once

#include "cli/conditions/ExpressionInterface.hpp"

namespace cli::conditions::operations {

/// "endsWith": True when the second argument ends with the first.
class EndsWithOperation : public ExpressionInterface {
public:
  using ExpressionInterface::ExpressionInterface;
  bool process(const std::vector<std::string> &params, const std::string &expression, bool ignoreCase) const override;
};

} // namespace cli::conditions::operations
