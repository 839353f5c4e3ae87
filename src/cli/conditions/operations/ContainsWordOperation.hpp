#pragma once

#include "cli/conditions/ExpressionInterface.hpp"

namespace cli::conditions::operations {

/// "containsWord": True when one of the space-separated pieces of the second argument (empty pieces kept) equals the
/// first.
class ContainsWordOperation : public ExpressionInterface {
public:
  using ExpressionInterface::ExpressionInterface;
  bool process(const std::vector<std::string> &params, const std::string &expression, bool ignoreCase) const override;
};

} // namespace cli::conditions::operations
